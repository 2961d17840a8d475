import QtQuick
import Voridez

// The updates sheet over the window, made afresh for every presentation; closing it ends the presentation.
Sheet {
    id: updatesSheet

    objectName: "updatesSheet"
    onClosed: DudidirStore.showUpdates = false
    Component.onCompleted: open()

    content: Component {
        UpdatesView {
            onDone: updatesSheet.close()
        }
    }
}
