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

    // The file the user chose, once the dialog accepted.
    signal chosen(url file)

    // Shows the folder of `suggested` (a folder, or a file in one) with `name` as the name to save under.
    function start(suggested, name) {
        chooser.start(suggested, name)
        open()
        if (saving) {
            nameField.forceActiveFocus()
            nameField.selectAll()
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
    height: Math.min(460, parent ? parent.height - 80 : 460)
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 16

    FileChooser {
        id: chooser
    }

    header: Label {
        text: dialog.title
        font.weight: Font.DemiBold
        padding: 16
        bottomPadding: 0
        elide: Text.ElideRight
    }

    contentItem: ColumnLayout {
        spacing: 10

        RowLayout {
            spacing: 6
            Layout.fillWidth: true

            Button {
                objectName: "folderUp"
                text: "Enclosing folder"
                enabled: chooser.canGoUp
                onClicked: chooser.up()
            }
            Button {
                objectName: "folderHome"
                text: "Home"
                onClicked: chooser.goHome()
            }
            Label {
                objectName: "folderPath"
                text: chooser.folder
                elide: Text.ElideMiddle
                color: TextStyle.secondary
                Layout.fillWidth: true
            }
        }

        Frame {
            padding: 1
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: entries

                objectName: "fileEntries"
                Accessible.name: "Folders and files in " + chooser.folder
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
                    // A folder's name ends in a slash, as paths write it.
                    text: modelData.folder ? modelData.name + "/" : modelData.name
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
                onAccepted: dialog.take()
            }
        }

        Label {
            objectName: "fileKind"
            text: dialog.nameFilters.join(", ")
            font.pixelSize: TextStyle.caption
            color: TextStyle.secondary
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "fileDialogCancel"
            text: "Cancel"
            Layout.bottomMargin: 16
            onClicked: dialog.reject()
        }
        Button {
            objectName: "fileDialogAccept"
            text: chooser.acceptTitle
            highlighted: true
            enabled: chooser.canAccept
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: dialog.take()
        }
    }

    // Replacing a file that is there is asked about first.
    Dialog {
        id: replace

        objectName: "replaceFileDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        modal: true
        title: "Replace the file?"
        closePolicy: Popup.CloseOnEscape
        onAccepted: {
            const file = chooser.chosenFile()
            dialog.accept()
            dialog.chosen(file)
        }

        Label {
            width: parent.width
            text: "\u201C" + chooser.name + "\u201D already exists in " + chooser.folder
                  + ". Replacing it overwrites what it holds."
            wrapMode: Text.WordWrap
        }

        footer: DialogButtonBox {
            Button {
                objectName: "replaceCancel"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "replaceFile"
                text: "Replace"
                highlighted: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
    }
}
