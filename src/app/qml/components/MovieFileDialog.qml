import QtQuick
import Voridez

// The open and save dialogs of movie files, shown while the store's file panel asks: which recording to
// import, or where to save a copy of one. The store carries out whatever is chosen; cancelling changes
// nothing.
Item {
    id: root

    readonly property MovieFilePanel panel: DudidirStore.filePanel

    function follow() {
        if (panel.open)
            dialog.open()
        else
            dialog.close()
    }

    Component.onCompleted: follow()

    Connections {
        target: root.panel
        function onOpenChanged() { root.follow() }
    }

    DesktopFileDialog {
        id: dialog

        objectName: "movieDialog"
        title: root.panel.title
        kind: root.panel.kind
        saving: root.panel.saving
        nameFilters: root.panel.nameFilters
        defaultSuffix: root.panel.defaultSuffix
        currentFolder: root.panel.folder
        selectedFile: root.panel.proposedFile
        onChosen: file => root.panel.choose(file)
        onCancelled: root.panel.cancel()
    }
}
