import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The device owner's password, asked in the application's own dialog while the store's prompt is open (before
// a public display is left). Place it over the whole window.
Item {
    id: root

    readonly property OwnerPasswordPrompt prompt: DudidirStore.ownerPrompt

    function follow() {
        password.text = ""
        if (prompt.open) {
            dialog.open()
            password.forceActiveFocus()
        } else {
            dialog.close()
        }
    }

    Component.onCompleted: follow()

    Connections {
        target: root.prompt
        function onOpenChanged() { root.follow() }
    }

    Dialog {
        id: dialog
        objectName: "ownerDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.CloseOnEscape
        // The frame draws the title; here it names the dialog for a screen reader.
        title: root.prompt.title
        padding: 0
        topPadding: 0
        header: null
        footer: null

        onAccepted: root.prompt.submit(password.text)
        onRejected: root.prompt.cancel()
        // However the dialog closes, a question still open ends as cancelled.
        onClosed: if (root.prompt.open) root.prompt.cancel()

        contentItem: SheetFrame {
            implicitWidth: 420
            title: root.prompt.title
            cancelText: root.prompt.cancelLabel
            cancelName: "ownerCancel"
            primaryText: root.prompt.confirmLabel
            primaryName: "ownerUnlock"
            onCancelClicked: dialog.reject()
            onPrimaryClicked: dialog.accept()

            Label {
                Layout.fillWidth: true
                text: root.prompt.reason
                font.bold: true
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: -8
                text: root.prompt.instruction
                wrapMode: Text.Wrap
            }
            TextField {
                id: password
                objectName: "ownerPassword"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                placeholderText: root.prompt.placeholder
                Accessible.name: placeholderText
                // A password field's name is withheld from screen readers; its description is read.
                Accessible.description: placeholderText
            }
        }
    }
}
