import QtQuick
import QtQuick.Controls
import Voridez

// The one alert, shown while the store holds an error; any way of closing it clears the error. A public
// display never shows the error's own text.
Dialog {
    id: alert

    objectName: "alert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    title: "ORV Voridez"
    standardButtons: Dialog.Ok
    closePolicy: Popup.CloseOnEscape
    width: Math.min(420, parent.width - 80)
    onClosed: DudidirStore.error = null
    Component.onCompleted: {
        standardButton(Dialog.Ok).objectName = "alertOk"
        open()
    }

    Label {
        objectName: "alertMessage"
        width: parent.width
        text: RootViewLogic.alertMessage(DudidirStore.error ?? "", DudidirStore.publicDisplay !== null)
        wrapMode: Text.WordWrap
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: alert.accept()
    }
}
