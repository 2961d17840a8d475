import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// Self check-in: arriving talent find their own name, or show their code to the camera, and check themselves
// in. Only public names and call times of people who have not arrived are shown. Staff can lock the machine
// into this page; the same page is then all the window shows.
ColumnLayout {
    id: page

    property string search: ""
    // The person whose check-in awaits confirmation (a result row), or null.
    property var selected: null
    // The last success line; it stays until the next check-in replaces it.
    property string confirmation: ""

    readonly property var results: KioskViewLogic.rows(DudidirStore.peopleRecords, search)

    function checkIn(person) {
        if (DudidirStore.actOn("checkIn", person.id)) {
            confirmation = KioskViewLogic.confirmed(person.firstName)
            search = ""
        }
    }

    spacing: 26

    SymbolIcon {
        symbol: "hand.tap"
        size: 40
        color: Brand.accentTint
        Layout.topMargin: 45
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        text: "You’re in the right place."
        font.family: TextStyle.serif
        font.pixelSize: 36
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Label {
        text: "Find your name to check in for your audition."
        font.pixelSize: TextStyle.title3
        color: TextStyle.secondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Button {
        objectName: "scanMyCode"
        role: "primary"
        text: "Scan my QR code"
        icon.source: SymbolIcons.source("qrcode.viewfinder")
        enabled: KioskViewLogic.scanEnabled(DudidirStore.production, DudidirStore.dayRecord, DudidirStore.busy)
        Layout.alignment: Qt.AlignHCenter
        onClicked: scanSheet.open()
    }
    TextField {
        objectName: "nameSearch"
        placeholderText: "Search your first and last name"
        Accessible.name: placeholderText
        text: page.search
        font.pixelSize: TextStyle.title3
        implicitHeight: Brand.largeControlHeight
        Layout.fillWidth: true
        Layout.maximumWidth: 440
        Layout.alignment: Qt.AlignHCenter
        onTextEdited: page.search = text
    }
    RowLayout {
        objectName: "confirmation"
        visible: page.confirmation !== ""
        spacing: 8
        Layout.alignment: Qt.AlignHCenter

        SymbolIcon {
            symbol: "checkmark.circle.fill"
            size: 20
            color: Brand.greenTint
        }
        Label {
            objectName: "confirmationText"
            text: page.confirmation
            font.pixelSize: TextStyle.title2
            color: Brand.greenTint
        }
    }
    // Only the rows near what the window shows are made: a short search may find thousands.
    LazyView {
        objectName: "results"
        Layout.preferredWidth: 450
        Layout.alignment: Qt.AlignHCenter

        ListView {
            spacing: 12
            model: KeyedListModel {
                objectName: "resultRows"
                records: page.results
            }

            delegate: AbstractButton {
                id: result

                required property var record

                objectName: "result-" + record.id
                width: ListView.view.width
                padding: 20
                hoverEnabled: true
                Accessible.name: record.publicName
                onClicked: page.selected = record

                background: Rectangle {
                    radius: 12
                    color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b,
                                   result.down ? 0.1 : result.hovered ? 0.07 : 0.045)
                }
                contentItem: RowLayout {
                    spacing: 12

                    Label {
                        text: result.record.publicName
                        font.pixelSize: TextStyle.title3
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        text: result.record.callTime
                        color: TextStyle.secondary
                    }
                    SymbolIcon {
                        symbol: "chevron.right"
                        size: 12
                        color: TextStyle.secondary
                    }
                }

                FocusRing {
                    shown: result.visualFocus
                    itemRadius: 12
                }
            }
        }
    }
    Label {
        text: "Your private details, evaluations, and recordings are not shown here."
        font.pixelSize: TextStyle.caption
        color: TextStyle.secondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Button {
        objectName: "startKiosk"
        visible: DudidirStore.publicDisplay === null
        // For staff, before the display is handed over: tinted, not the guest's primary action.
        role: "tinted"
        text: "Start locked self check-in"
        Layout.alignment: Qt.AlignHCenter
        Layout.bottomMargin: 24
        onClicked: DudidirStore.startPublicDisplay("kiosk")
    }

    onSelectedChanged: selected !== null ? confirm.open() : confirm.close()

    Dialog {
        id: confirm

        objectName: "confirmCheckIn"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.CloseOnEscape
        // The frame draws the title; here it names the dialog for a screen reader.
        title: confirmFrame.title
        padding: 0
        topPadding: 0
        header: null
        footer: null
        onOpened: confirmFrame.takeFocus()
        // Dismissed any way: nobody is selected any more.
        onClosed: page.selected = null

        contentItem: SheetFrame {
            id: confirmFrame

            implicitWidth: 440
            title: KioskViewLogic.confirmTitle(page.selected?.publicName ?? "")
            cancelText: "Cancel"
            cancelName: "confirmCancel"
            primaryText: "Yes, check me in"
            primaryName: "confirmYes"
            onCancelClicked: page.selected = null
            onPrimaryClicked: {
                // The person chosen when the dialog came up.
                const person = page.selected
                page.selected = null
                if (person)
                    page.checkIn(person)
            }
        }
    }

    Sheet {
        id: scanSheet

        objectName: "kioskScanSheet"
        content: Component {
            ScanCheckInView {
                onDone: scanSheet.close()
            }
        }
    }
}
