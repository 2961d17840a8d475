import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The one alert: the store's error in the application's words, until OK or Escape clears it.
Dialog {
    id: alert

    objectName: "alert"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(440, parent.width - 80)
    // The frame draws the title; here it names the dialog for a screen reader.
    title: frame.title
    padding: 0
    topPadding: 0
    header: null
    footer: null
    onOpened: frame.takeFocus()
    onClosed: DudidirStore.error = null
    Component.onCompleted: open()

    contentItem: SheetFrame {
        id: frame

        title: "ORV Voridez"
        primaryText: "OK"
        primaryName: "alertOk"
        onPrimaryClicked: alert.accept()

        Label {
            objectName: "alertMessage"
            text: RootViewLogic.alertMessage(DudidirStore.error ?? "", DudidirStore.publicDisplay !== null)
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
}
