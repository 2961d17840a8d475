import QtQuick
import QtQuick.Controls
import Voridez

// The updates sheet over the window, made afresh for every presentation; closing it ends the presentation.
Popup {
    id: updatesSheet

    objectName: "updatesSheet"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onClosed: DudidirStore.showUpdates = false
    Component.onCompleted: open()

    contentItem: UpdatesView {
        onDone: updatesSheet.close()
    }
}
