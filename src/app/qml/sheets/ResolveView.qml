import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The resolve sheet of one interrupted save: the service may or may not have received it. An evaluation can
// be matched to one of the service's copies with the same content; either kind can be queued again as a
// separate item, after a warning about duplicates. Failures show here, in the sheet.
SheetFrame {
    id: sheet

    // The operation's map as the store publishes it.
    required property var operation

    signal done()

    implicitWidth: 600
    title: "Resolve an interrupted save"
    cancelText: "Cancel"
    cancelName: "resolveCancel"
    primaryText: "Send as a separate item…"
    primaryName: "sendSeparate"
    primaryEnabled: !resolver.loading
    onCancelClicked: sheet.done()
    onPrimaryClicked: confirmation.open()

    ResolveSheet {
        id: resolver

        operationId: sheet.operation.id
        kind: sheet.operation.kind
        onResolved: sheet.done()
    }

    Component.onCompleted: resolver.open()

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
        color: Brand.orangeTint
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
    // Queuing a separate copy is confirmed first: it can make a duplicate.
    Sheet {
        id: confirmation

        objectName: "confirmSeparate"
        content: Component {
            SheetFrame {
                implicitWidth: 460
                cancelText: "Cancel"
                cancelName: "confirmCancel"
                primaryText: "Queue a separate item"
                primaryName: "queueSeparate"
                onCancelClicked: confirmation.close()
                onPrimaryClicked: {
                    confirmation.close()
                    resolver.sendSeparately()
                }

                Label {
                    text: "A separate item can create a duplicate if the earlier request succeeded. Queue it "
                          + "separately?"
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
