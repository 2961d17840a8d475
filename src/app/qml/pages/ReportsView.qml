import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The selected day as saved on this machine: how many people are in each arrival state, how many were
// booked per role, and the export of the session report.
ColumnLayout {
    id: page

    readonly property var arrivals: ReportsViewLogic.arrivals(DudidirStore.peopleRecords)

    spacing: 20

    Card {
        objectName: "arrivalBreakdown"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 22

            Label {
                text: "Arrival breakdown"
                font.pixelSize: TextStyle.title3
                font.weight: Font.DemiBold
            }
            // The five states, always shown; a check-in changes the lines of the states it moves between.
            Repeater {
                model: KeyedListModel {
                    objectName: "arrivalRows"
                    key: "label"
                    values: page.arrivals
                }

                delegate: ColumnLayout {
                    id: entry

                    required property var record

                    objectName: "arrival-" + record.label
                    spacing: 8
                    Layout.fillWidth: true

                    RowLayout {
                        Layout.fillWidth: true

                        Label {
                            text: entry.record.label
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "arrivalCount-" + entry.record.label
                            text: String(entry.record.count)
                        }
                    }
                    ProgressBar {
                        id: bar

                        objectName: "arrivalBar-" + entry.record.label
                        from: 0
                        to: entry.record.total
                        value: entry.record.count
                        Layout.fillWidth: true

                        tint: Brand.tone(entry.record.tone)
                    }
                }
            }
            Button {
                objectName: "exportReport"
                text: "Export CSV report…"
                onClicked: reportDialog.open()
            }
        }
    }

    Card {
        objectName: "byRole"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 22

            Label {
                text: "By role"
                font.pixelSize: TextStyle.title3
                font.weight: Font.DemiBold
            }
            LazyView {
                visible: roleLines.count > 0
                Layout.fillWidth: true

                ListView {
                    spacing: 22
                    model: KeyedListModel {
                        id: roleLines

                        objectName: "roleRows"
                        records: ReportsViewLogic.roles(DudidirStore.peopleRecords)
                    }

                    delegate: RowLayout {
                        id: role

                        required property var record
                        required property int index

                        objectName: "role-" + index
                        width: ListView.view.width

                        Label {
                            objectName: "roleName-" + role.index
                            text: role.record.role
                            font.pixelSize: TextStyle.headline
                            font.weight: Font.DemiBold
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "roleCount-" + role.index
                            text: role.record.count
                            color: TextStyle.secondary
                        }
                    }
                }
            }
            Divider {}
            Label {
                text: "This report reflects this device’s saved session. It may include attendance changes that ORV has not accepted yet."
                font.pixelSize: TextStyle.callout
                color: TextStyle.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    ReportExport {
        id: reportDialog

        parentWindow: page.Window.window
    }
}
