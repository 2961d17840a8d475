import QtQuick
import QtQuick.Dialogs
import Voridez

// A dialog that asks for one file to save or to open: the desktop's own where it has one (its platform theme
// gives it), else the application's own. The file chosen arrives through `chosen`, and its folder is where the
// next dialog of the same `kind` starts; giving up arrives through `cancelled`.
Item {
    id: root

    property string title
    // The kind of file (DialogFolders.Kind) whose folder the dialog remembers.
    property int kind: -1
    property bool saving: false
    property list<string> nameFilters
    // The extension a saved name without one gets.
    property string defaultSuffix: ""
    // Where the dialog starts, and for a save the file it suggests there.
    property url currentFolder
    property url selectedFile
    // The window the desktop's dialog belongs to.
    property alias parentWindow: desktop.parentWindow
    readonly property bool opened: DesktopDialogs.native ? desktop.visible
                                                         : fallback.item !== null && fallback.item.visible

    signal chosen(url file)
    signal cancelled()

    function take(file) {
        DialogFolders.remember(root.kind, file)
        root.chosen(file)
    }

    function open() {
        if (DesktopDialogs.native) {
            desktop.currentFolder = root.currentFolder
            if (root.saving)
                desktop.selectedFile = root.selectedFile
            desktop.open()
            return
        }
        fallback.active = true
        fallback.item.start(root.currentFolder, root.saving ? root.selectedFile : "")
    }

    function close() {
        desktop.close()
        if (fallback.item)
            fallback.item.close()
    }

    // Accepts what the dialog shows as chosen, as its accepting button does.
    function accept() {
        if (DesktopDialogs.native)
            desktop.accept()
        else if (fallback.item)
            fallback.item.take()
    }

    function reject() {
        if (DesktopDialogs.native)
            desktop.reject()
        else if (fallback.item)
            fallback.item.reject()
    }

    FileDialog {
        id: desktop

        title: root.title
        fileMode: root.saving ? FileDialog.SaveFile : FileDialog.OpenFile
        acceptLabel: root.saving ? "Save" : "Open"
        nameFilters: root.nameFilters
        defaultSuffix: root.defaultSuffix
        onAccepted: root.take(selectedFile)
        onRejected: root.cancelled()
    }

    // Made when it is first asked for.
    Loader {
        id: fallback

        active: false
        sourceComponent: FallbackFileDialog {
            title: root.title
            saving: root.saving
            nameFilters: root.nameFilters
            defaultSuffix: root.defaultSuffix
            onChosen: file => root.take(file)
            onRejected: root.cancelled()
        }
    }
}
