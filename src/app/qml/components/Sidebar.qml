import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The workspace's pages: a header, the pages in their four groups, and a footer that says where saved work
// stays. Choosing a page sets the store's screen; nothing can be chosen while a take is recorded. For the
// keyboard the list is one Tab stop, as a desktop sidebar is: it starts on the page shown, Up and Down move
// through the pages (past the groups' titles), and Return, Enter or Space opens the one the ring is on.
Rectangle {
    id: sidebar

    objectName: "sidebar"
    // A shade apart from the page beside it, as a desktop sidebar is.
    color: Brand.sidebar

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 10
            Layout.margins: 23
            DudidirMark { size: 48 }
            ColumnLayout {
                spacing: 1
                Label {
                    text: "ORV Voridez"
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Label {
                    text: "Your casting workspace"
                    font.pixelSize: TextStyle.caption
                    color: TextStyle.secondary
                }
            }
        }

        ListView {
            id: pages

            objectName: "pages"
            Accessible.name: "Pages"
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            enabled: !DudidirStore.isRecording
            model: RootViewLogic.sidebar
            boundsBehavior: Flickable.StopAtBounds
            // Scrolled to its end, however it got there, the last row's highlight stands clear of the footer's
            // line.
            footer: Item {
                height: 10
            }
            // Rows that do not fit are scrolled to, with the bar in sight.
            ScrollBar.vertical: ScrollBar {
                objectName: "pagesScrollBar"
                policy: pages.contentHeight > pages.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            // The keyboard comes into the list on the page shown, wherever it last left it.
            onActiveFocusChanged: {
                const row = RootViewLogic.sidebarRow(DudidirStore.screen)
                if (activeFocus && row >= 0)
                    currentIndex = row
            }

            section.property: "section"
            section.delegate: Item {
                required property string section
                width: ListView.view.width
                height: section === "" ? 14 : 30
                Label {
                    visible: parent.section !== ""
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 4
                    text: parent.section
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.6
                    color: TextStyle.tertiary
                }
            }

            delegate: ItemDelegate {
                id: row

                required property var modelData
                readonly property bool current: DudidirStore.screen === modelData.page

                objectName: "page:" + modelData.title
                width: ListView.view.width - 20
                x: 10
                topPadding: 4 + 4
                bottomPadding: 4 + 4
                highlighted: current
                // The list is the Tab stop; it gives the keyboard to its current row, which Return, Enter or Space
                // presses as any button. A click leaves the keyboard where it was.
                focusPolicy: Qt.NoFocus
                activeFocusOnTab: false
                Accessible.name: modelData.title

                contentItem: RowLayout {
                    spacing: 9
                    SymbolIcon {
                        symbol: row.modelData.icon
                        size: 15
                        color: row.current ? Brand.accentTint : TextStyle.text
                    }
                    Label {
                        text: row.modelData.title
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: row.current ? Brand.accentTint : TextStyle.text
                        Layout.fillWidth: true
                    }
                }
                background: Rectangle {
                    radius: 6
                    color: row.current ? Brand.accentWash
                                       : row.hovered ? Qt.rgba(TextStyle.text.r, TextStyle.text.g,
                                                               TextStyle.text.b, 0.06)
                                                     : "transparent"

                    // Inside the row: the list clips what stands outside its rows.
                    FocusRing {
                        shown: pages.activeFocus && row.ListView.isCurrentItem
                        offset: 0
                    }
                }
                onClicked: DudidirStore.screen = modelData.page
            }
        }

        // The footer keeps its own place below the rows, apart from them by a hairline: rows that do not fit
        // scroll above it, never under it.
        Divider {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
        }
        ColumnLayout {
            objectName: "sidebarFooter"
            spacing: 8
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 18
            Layout.fillWidth: true
            RowLayout {
                spacing: 6
                SymbolIcon {
                    symbol: "internaldrive"
                    size: 12
                    color: TextStyle.text
                }
                Label {
                    objectName: "footerTitle"
                    text: RootViewLogic.footerTitle(DudidirStore.rehearsal)
                    font.pixelSize: TextStyle.caption
                    font.weight: Font.DemiBold
                }
            }
            Label {
                objectName: "footerDetail"
                text: RootViewLogic.footerDetail(DudidirStore.rehearsal)
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }
}
