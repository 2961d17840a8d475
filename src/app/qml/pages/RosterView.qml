import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The session room: the talent booked on the current day, searched by the store's query and filtered by room
// state, each as a person row with its room action; the scan and reminder sheets open from its toolbar. The
// page changes no record itself, and its status filter starts on "All talent" with every visit.
ColumnLayout {
    id: page

    property string filter: RosterViewLogic.statuses[0]

    readonly property var roster: RosterViewLogic.page(DudidirStore.filteredPeopleRecords,
                                                       DudidirStore.peopleRecords, DudidirStore.production,
                                                       DudidirStore.dayRecord, DudidirStore.busy,
                                                       DudidirStore.isRecording, DudidirStore.rehearsal,
                                                       DudidirStore.roomConnection, filter)

    // The title of a column of the roster.
    component ColumnTitle: Label {
        width: parent.width
        font.pixelSize: TextStyle.caption
        font.weight: Font.DemiBold
        color: TextStyle.secondary
    }

    spacing: 24

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        Button {
            objectName: "scanCode"
            role: "primary"
            text: "Scan QR code"
            icon.source: SymbolIcons.source("qrcode.viewfinder")
            enabled: page.roster.scanEnabled
            onClicked: scanSheet.open()
        }
        Button {
            objectName: "remindTalent"
            text: "Remind unchecked talent"
            icon.source: SymbolIcons.source("paperplane")
            enabled: page.roster.remindEnabled
            onClicked: reminderSheet.open()
        }
        Label {
            objectName: "roomStatus"
            text: page.roster.statusLine
            font.pixelSize: TextStyle.caption
            color: TextStyle.secondary
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        TextField {
            objectName: "search"
            placeholderText: "Search talent or role"
            Accessible.name: placeholderText
            text: DudidirStore.query
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            onTextEdited: DudidirStore.query = text
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            spacing: 8
            Layout.preferredWidth: 220
            Layout.maximumWidth: 220

            Label {
                text: "Status"
            }
            ComboBox {
                objectName: "statusFilter"
                model: RosterViewLogic.statuses
                Accessible.name: "Status"
                Layout.fillWidth: true
                onActivated: page.filter = currentText
            }
        }
    }

    Card {
        objectName: "rosterCard"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 2

            // Each title over its column of the rows below.
            PersonColumns {
                Layout.fillWidth: true
                Layout.bottomMargin: 14

                talent: ColumnTitle {
                    objectName: "talentTitle"
                    text: "TALENT / ROLE"
                }
                callTime: ColumnTitle {
                    objectName: "callTimeTitle"
                    text: "CALL TIME"
                }
                arrival: ColumnTitle {
                    objectName: "arrivalTitle"
                    text: "ARRIVAL"
                }
                action: ColumnTitle {
                    objectName: "roomActionTitle"
                    text: "ROOM ACTION"
                    horizontalAlignment: Text.AlignHCenter
                }
            }

            Empty {
                objectName: "noTalent"
                visible: page.roster.shownCount === 0
                title: "No talent to show"
                detail: page.roster.emptyDetail
                icon: "person.3"
                Layout.fillWidth: true
            }

            // Only the rows near what the window shows are made: a day may hold thousands.
            LazyView {
                Layout.fillWidth: true

                ListView {
                    // A search changes every row in sight at once: their items are kept and given the new
                    // people rather than made again.
                    reuseItems: true
                    model: KeyedListModel {
                        records: page.roster.shown
                    }

                    delegate: ColumnLayout {
                        id: entry

                        required property var record

                        width: ListView.view.width
                        spacing: 0

                        PersonRow {
                            person: entry.record
                            Layout.fillWidth: true
                        }
                        Divider {}
                    }
                }
            }
        }
    }

    RowLayout {
        objectName: "readOnlyNotice"
        visible: page.roster.readOnly
        spacing: 6

        SymbolIcon {
            symbol: "lock"
            size: 13
            color: TextStyle.secondary
        }
        Label {
            text: "This production is available for viewing. Edit Voridez permission is required for room actions."
            font.pixelSize: TextStyle.callout
            color: TextStyle.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    Sheet {
        id: scanSheet

        objectName: "scanSheet"
        content: Component {
            ScanCheckInView {
                onDone: scanSheet.close()
            }
        }
    }

    Sheet {
        id: reminderSheet

        objectName: "reminderSheet"
        closable: reminderSheet.shown ? reminderSheet.shown.closable : true
        content: Component {
            CheckInReminderView {
                onDone: reminderSheet.close()
            }
        }
    }
}
