import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The selected day as saved on this machine: how many people are in each arrival state, how many were
// booked per role, and the export of the session report.
ColumnLayout {
    id: page

    readonly property var arrivals: ReportsViewLogic.arrivals(DudidirStore.people)
    readonly property var roles: ReportsViewLogic.roles(DudidirStore.people)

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
            Repeater {
                model: page.arrivals

                delegate: ColumnLayout {
                    id: entry

                    required property var modelData

                    objectName: "arrival-" + modelData.label
                    spacing: 8
                    Layout.fillWidth: true

                    RowLayout {
                        Layout.fillWidth: true

                        Label {
                            text: entry.modelData.label
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "arrivalCount-" + entry.modelData.label
                            text: String(entry.modelData.count)
                        }
                    }
                    ProgressBar {
                        id: bar

                        objectName: "arrivalBar-" + entry.modelData.label
                        from: 0
                        to: entry.modelData.total
                        value: entry.modelData.count
                        Layout.fillWidth: true

                        tint: Brand.tone(entry.modelData.tone)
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
            Repeater {
                model: page.roles

                delegate: RowLayout {
                    id: role

                    required property var modelData
                    required property int index

                    objectName: "role-" + index
                    Layout.fillWidth: true

                    Label {
                        objectName: "roleName-" + role.index
                        text: role.modelData.role
                        font.pixelSize: TextStyle.headline
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "roleCount-" + role.index
                        text: role.modelData.count
                        color: TextStyle.secondary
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
