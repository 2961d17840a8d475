import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The application's own dialog to save or open a file, for desktops without a file dialog of their own: the
// folder shown with its folders and the files of the wanted kind, the name to save under, and the button
// that saves or opens. A folder is entered with one click; a file is picked with one click and opened with
// two. Saving over a file that is there asks first.
Dialog {
    id: dialog

    property alias saving: chooser.saving
    property alias nameFilters: chooser.nameFilters
    property alias defaultSuffix: chooser.defaultSuffix
    readonly property FileChooser chooser: chooser
    // The folders that lead to the one shown, the home folder first when it is one of them.
    readonly property var folderCrumbs: FileDialogLogic.crumbs(chooser.folder)

    // The file the user chose, once the dialog accepted.
    signal chosen(url file)

    // Shows the folder of `suggested` (a folder, or a file in one) with `name` as the name to save under, its
    // own part selected so that typing replaces it and keeps the extension.
    function start(suggested, name) {
        chooser.start(suggested, name)
        open()
        if (saving) {
            nameField.forceActiveFocus()
            nameField.select(0, FileDialogLogic.nameLength(nameField.text))
        } else {
            entries.forceActiveFocus()
        }
    }

    // Saves or opens what is chosen; a file that would be replaced is asked about first.
    function take() {
        if (!chooser.canAccept)
            return
        if (chooser.replaces()) {
            replace.open()
            return
        }
        const file = chooser.chosenFile()
        accept()
        chosen(file)
    }

    objectName: "fallbackFileDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(620, parent ? parent.width - 80 : 620)
    height: Math.min(480, parent ? parent.height - 80 : 480)
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    header: null
    footer: null

    FileChooser {
        id: chooser
    }

    contentItem: SheetFrame {
        title: dialog.title
        cancelText: "Cancel"
        cancelName: "fileDialogCancel"
        primaryText: chooser.acceptTitle
        primaryName: "fileDialogAccept"
        primaryEnabled: chooser.canAccept
        onCancelClicked: dialog.reject()
        onPrimaryClicked: dialog.take()

        // The folder shown, as the folders that lead to it; each but the last goes there. Where the row is
        // wider than the dialog, its end stays in sight.
        Item {
            objectName: "folderPath"
            clip: true
            implicitHeight: crumbs.implicitHeight
            Layout.fillWidth: true
            Layout.topMargin: -6

            Row {
                id: crumbs

                x: Math.min(0, parent.width - width)
                spacing: 2

                Repeater {
                    model: dialog.folderCrumbs

                    delegate: Row {
                        id: crumb

                        required property var modelData
                        required property int index
                        readonly property bool last: index === dialog.folderCrumbs.length - 1

                        spacing: 2

                        SymbolIcon {
                            visible: crumb.index > 0
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.right"
                            size: 12
                            color: TextStyle.secondary
                        }
                        ToolButton {
                            objectName: "crumb:" + crumb.modelData.title
                            text: crumb.modelData.title
                            font.weight: crumb.last ? Font.DemiBold : Font.Normal
                            Accessible.name: crumb.last ? "Folder " + text : "Go to " + text
                            onClicked: chooser.goTo(crumb.modelData.path)
                        }
                    }
                }
            }
        }

        Frame {
            padding: 1
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: entries

                objectName: "fileEntries"
                Accessible.name: "Folders and files"
                anchors.fill: parent
                clip: true
                model: chooser.entries
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                activeFocusOnTab: true
                ScrollBar.vertical: ScrollBar {}

                delegate: ItemDelegate {
                    id: entry

                    required property var modelData
                    required property int index

                    objectName: "fileEntry:" + modelData.name
                    width: ListView.view.width
                    text: modelData.name
                    icon.source: SymbolIcons.source(modelData.folder ? "folder" : "doc")
                    display: AbstractButton.TextBesideIcon
                    Accessible.name: (modelData.folder ? "Folder " : "File ") + modelData.name
                    highlighted: !modelData.folder && modelData.name === chooser.name
                    onClicked: {
                        if (modelData.folder)
                            chooser.enter(modelData.name)
                        else
                            chooser.name = modelData.name
                    }
                    onDoubleClicked: {
                        if (!modelData.folder) {
                            chooser.name = modelData.name
                            dialog.take()
                        }
                    }
                }
            }

            Label {
                objectName: "emptyFolder"
                visible: entries.count === 0
                anchors.centerIn: parent
                width: parent.width - 40
                text: FileDialogLogic.emptyText()
                color: TextStyle.secondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }

        RowLayout {
            visible: dialog.saving
            spacing: 8
            Layout.fillWidth: true

            Label {
                text: "Name"
            }
            TextField {
                id: nameField

                objectName: "fileName"
                text: chooser.name
                Accessible.name: "File name"
                selectByMouse: true
                Layout.fillWidth: true
                onTextEdited: chooser.name = text
            }
        }

        Label {
            objectName: "fileKind"
            text: dialog.nameFilters.join(", ")
            font.pixelSize: TextStyle.caption
            color: TextStyle.secondary
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.topMargin: -10
        }
    }

    // Replacing a file that is there is asked about first.
    Dialog {
        id: replace

        objectName: "replaceFileDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 460
        modal: true
        closePolicy: Popup.CloseOnEscape
        padding: 0
        header: null
        footer: null
        onAccepted: {
            const file = chooser.chosenFile()
            dialog.accept()
            dialog.chosen(file)
        }

        contentItem: SheetFrame {
            title: "Replace the file?"
            cancelText: "Cancel"
            cancelName: "replaceCancel"
            primaryText: "Replace"
            primaryName: "replaceFile"
            onCancelClicked: replace.reject()
            onPrimaryClicked: replace.accept()

            Label {
                text: "\u201C" + chooser.name + "\u201D already exists in "
                      + dialog.folderCrumbs[dialog.folderCrumbs.length - 1].title
                      + ". Replacing it overwrites what it holds."
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }
}
