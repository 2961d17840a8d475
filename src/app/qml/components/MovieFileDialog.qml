import QtQuick
import QtQuick.Dialogs
import Voridez

// The open and save dialogs of movie files, shown while the store's file panel asks: which recording to
// import, or where to save a copy of one. The store carries out whatever is chosen; cancelling changes
// nothing.
Item {
    id: root

    readonly property MovieFilePanel panel: DudidirStore.filePanel

    function follow() {
        if (panel.open) {
            if (panel.saving)
                dialog.selectedFile = panel.proposedFile
            dialog.open()
        } else {
            dialog.close()
        }
    }

    Component.onCompleted: follow()

    Connections {
        target: root.panel
        function onOpenChanged() { root.follow() }
    }

    FileDialog {
        id: dialog

        objectName: "movieDialog"
        title: root.panel.title
        fileMode: root.panel.saving ? FileDialog.SaveFile : FileDialog.OpenFile
        nameFilters: root.panel.nameFilters
        defaultSuffix: root.panel.defaultSuffix
        currentFolder: root.panel.folder
        onAccepted: root.panel.choose(selectedFile)
        onRejected: root.panel.cancel()
    }
}
