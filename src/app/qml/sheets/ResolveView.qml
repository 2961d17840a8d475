import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The resolve sheet of one interrupted save: the service may or may not have received it. An evaluation can
// be matched to one of the service's copies with the same content; either kind can be queued again as a
// separate item, after a warning about duplicates. Failures show here, in the sheet.
Pane {
    id: sheet

    // The operation's map as the store publishes it.
    required property var operation

    signal done()

    padding: 30
    implicitWidth: 590
    background: null

    ResolveSheet {
        id: resolver

        operationId: sheet.operation.id
        kind: sheet.operation.kind
        onResolved: sheet.done()
    }

    Component.onCompleted: resolver.open()

    ColumnLayout {
        width: sheet.availableWidth
        spacing: 20

        Label {
            text: "Resolve an interrupted save"
            font.pixelSize: TextStyle.title2
            font.weight: Font.DemiBold
        }
        Label {
            text: "ORV may have received the previous request. Your original is still saved here. Verify the saved item before sending a separate copy."
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        RowLayout {
            visible: resolver.loading
            spacing: 8

            BusyIndicator {
                running: resolver.loading
                implicitWidth: 20
                implicitHeight: 20
            }
            Label {
                text: "Checking ORV…"
            }
        }

        Label {
            objectName: "resolveProblem"
            visible: resolver.problem !== ""
            text: resolver.problem
            color: Brand.orange
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        ColumnLayout {
            visible: resolver.choices.length > 0
            spacing: 12
            Layout.fillWidth: true

            Label {
                text: "Your evaluations on ORV with the same rating, notes, category, and strengths:"
                font.pixelSize: TextStyle.headline
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            ComboBox {
                objectName: "matchingSave"
                Accessible.name: "Choose the matching save"
                textRole: "label"
                valueRole: "id"
                model: [{ "label": "Choose a saved evaluation", "id": null }].concat(resolver.choices)
                implicitContentWidthPolicy: ComboBox.WidestText
                onActivated: resolver.selected = currentValue
            }
            Button {
                objectName: "useSelected"
                text: "Use the selected ORV evaluation"
                enabled: resolver.canUseSelected
                onClicked: resolver.useSelected()
            }
        }

        Label {
            objectName: "noMatch"
            visible: resolver.showsNoMatch
            text: "No matching evaluation was found on ORV."
            color: TextStyle.secondary
        }

        RowLayout {
            Layout.fillWidth: true

            Button {
                objectName: "resolveCancel"
                text: "Cancel"
                onClicked: sheet.done()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "sendSeparate"
                text: "Send as a separate item…"
                enabled: !resolver.loading
                onClicked: confirmation.open()
            }
        }
    }

    Popup {
        id: confirmation

        objectName: "confirmSeparate"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 22
        closePolicy: Popup.CloseOnEscape

        background: Rectangle {
            radius: 12
            color: Brand.canvas
            border.width: 1
            border.color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.12)
        }

        ColumnLayout {
            spacing: 16

            Label {
                text: "A separate item can create a duplicate if the earlier request succeeded. Queue it separately?"
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
                Layout.maximumWidth: 380
                Layout.preferredWidth: 380
            }
            RowLayout {
                spacing: 10
                Layout.alignment: Qt.AlignRight

                Button {
                    objectName: "confirmCancel"
                    text: "Cancel"
                    onClicked: confirmation.close()
                }
                Button {
                    objectName: "queueSeparate"
                    role: "primary"
                    text: "Queue a separate item"
                    onClicked: {
                        confirmation.close()
                        resolver.sendSeparately()
                    }
                }
            }
        }
    }
}
