import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The frame of every workspace page: the title and one-line subtitle of the store's screen, on the pages
// that run the day the buttons that prepare the session and open the room, and below them the page itself.
// Every change of screen builds the page afresh, so it starts with its own state.
ScrollView {
    id: frame

    readonly property int screen: DudidirStore.screen
    readonly property bool headerButtons: ScreenViewLogic.hasHeaderButtons(screen)

    function showPage() {
        // Cleared first: the session room and the check-in sheet are one page, and each visit gets a new one.
        page.source = ""
        page.source = ScreenViewLogic.pageSource(screen)
        // A page opened anew starts at its top, wherever the page before it was scrolled to.
        frame.contentItem.contentY = 0
    }

    // The page is drawn inside the view only, never under the bars around it.
    clip: true
    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 60
    ScrollBar.vertical.policy: ScrollBar.AlwaysOn
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    ColumnLayout {
        id: column

        objectName: "pageColumn"
        // On a wide window the page stops growing at a width that reads comfortably, and stands in the middle:
        // rows whose ends are a screen apart are hard to follow.
        width: Math.min(frame.availableWidth - 60, 1200)
        x: Math.round((frame.availableWidth - width) / 2)
        y: 30
        spacing: 24

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            ColumnLayout {
                spacing: 7
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop

                Label {
                    objectName: "pageTitle"
                    text: ScreenViewLogic.title(frame.screen)
                    font.pixelSize: 30
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "pageSubtitle"
                    text: ScreenViewLogic.subtitle(frame.screen, DudidirStore.date, DudidirStore.production,
                                                   DudidirStore.peopleRecords)
                    font.pixelSize: TextStyle.callout
                    color: TextStyle.secondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }

            Button {
                objectName: "prepareSession"
                visible: frame.headerButtons
                text: ScreenViewLogic.prepareTitle(DudidirStore.busy)
                icon.source: SymbolIcons.source("arrow.down.to.line")
                enabled: ScreenViewLogic.headerButtonsEnabled(DudidirStore.busy, DudidirStore.productionId)
                Layout.alignment: Qt.AlignTop
                onClicked: DudidirStore.startPrepareDay()
            }
            Button {
                objectName: "openRoom"
                visible: frame.headerButtons
                role: ScreenViewLogic.openRoomRole(frame.screen)
                text: "Open room"
                icon.source: SymbolIcons.source("arrow.up.right")
                enabled: ScreenViewLogic.headerButtonsEnabled(DudidirStore.busy, DudidirStore.productionId)
                Layout.alignment: Qt.AlignTop
                onClicked: DudidirStore.screen = Screens.page("Session room")
            }
        }

        Loader {
            id: page

            objectName: "page"
            Layout.fillWidth: true
            Layout.preferredHeight: item ? item.implicitHeight : 0
        }
    }

    Connections {
        target: DudidirStore

        function onScreenChanged() {
            frame.showPage()
        }
    }

    Component.onCompleted: showPage()
}
