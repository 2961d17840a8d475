import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The application's own dialog to save or open a file, for desktops without a file dialog of their own: the
// places it goes to at once (home, the standard folders, the computer, each volume desktops list), the folder shown
// with the folders that lead to it and the folder above it, its folders and the files of the wanted kind, the
// name to save under, and the button that saves or opens. A folder is entered with one click; a file is
// picked with one click and opened with two. A location can be typed (Ctrl+L, or "/" or "~" in the lists).
// Saving over a file that is there asks first.
Dialog {
    id: dialog

    property alias saving: chooser.saving
    property alias nameFilters: chooser.nameFilters
    property alias defaultSuffix: chooser.defaultSuffix
    readonly property FileChooser chooser: chooser
    readonly property var places: FileDialogLogic.places(volumes.volumes)
    // The folders that lead to the one shown from the top of the place it is in.
    readonly property var folderCrumbs: FileDialogLogic.crumbs(chooser.folder, volumes.volumes)
    // Why the typed location went nowhere; empty otherwise.
    property string locationProblem: ""

    // The file the user chose, once the dialog accepted.
    signal chosen(url file)

    // Shows the folder of `suggested` (a folder, or a file in one) with `name` as the name to save under, its
    // own part selected so that typing replaces it and keeps the extension.
    function start(suggested, name) {
        chooser.start(suggested, name)
        closeLocation()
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

    // Shows the field to type a location in, holding `text`.
    function typeLocation(text) {
        locationProblem = ""
        locationField.text = text
        locationRow.visible = true
        locationField.forceActiveFocus()
        locationField.cursorPosition = text.length
    }

    function closeLocation() {
        locationProblem = ""
        if (locationRow.visible) {
            locationRow.visible = false
            entries.forceActiveFocus()
        }
    }

    // Opens the folder typed or picks the file typed; anything else is said under the field and changes
    // nothing.
    function goToLocation() {
        const found = FileDialogLogic.location(locationField.text, chooser.folder, saving, nameFilters)
        if (found.action === "folder") {
            chooser.goTo(found.path)
            closeLocation()
        } else if (found.action === "file") {
            chooser.pick(found.path)
            closeLocation()
            take()
        } else {
            locationProblem = found.message
        }
    }

    // "/" or "~" typed in a list starts a location.
    function startsLocation(event) {
        if (event.text === "/" || event.text === "~") {
            typeLocation(event.text)
            event.accepted = true
        }
    }

    objectName: "fallbackFileDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(800, parent ? parent.width - 80 : 800)
    height: Math.min(560, parent ? parent.height - 80 : 560)
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    header: null
    footer: null

    FileChooser {
        id: chooser
    }

    // A card put in or taken out while the dialog is open shows at once, and a folder that went with it says so.
    MountedVolumes {
        id: volumes

        watching: dialog.visible
        onVolumesChanged: chooser.refresh()
    }

    Shortcut {
        sequence: "Ctrl+L"
        enabled: dialog.visible
        onActivated: dialog.typeLocation(FileDialogLogic.folderLocation(chooser.folder))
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

        RowLayout {
            spacing: 4
            Layout.fillWidth: true
            Layout.topMargin: -6

            ToolButton {
                objectName: "folderUp"
                icon.source: SymbolIcons.source("arrow.up")
                display: AbstractButton.IconOnly
                enabled: chooser.canGoUp
                Accessible.name: "Enclosing folder"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: Accessible.name
                onClicked: chooser.up()
            }

            // The folder shown, as the folders that lead to it; each but the last goes there. Where the row is
            // wider than the dialog, its end stays in sight.
            Item {
                objectName: "folderPath"
                visible: !locationRow.visible
                clip: true
                implicitHeight: crumbs.implicitHeight
                Layout.fillWidth: true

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

            RowLayout {
                id: locationRow

                visible: false
                spacing: 8
                Layout.fillWidth: true

                TextField {
                    id: locationField

                    objectName: "location"
                    placeholderText: "Type a folder or file, as /media or ~/Videos"
                    Accessible.name: "Location"
                    Accessible.description: dialog.locationProblem
                    selectByMouse: true
                    Layout.fillWidth: true
                    onTextEdited: dialog.locationProblem = ""
                    Keys.onReturnPressed: event => { dialog.goToLocation(); event.accepted = true }
                    Keys.onEnterPressed: event => { dialog.goToLocation(); event.accepted = true }
                    Keys.onEscapePressed: event => { dialog.closeLocation(); event.accepted = true }
                }
                Button {
                    objectName: "locationGo"
                    text: "Go"
                    onClicked: dialog.goToLocation()
                }
            }

            ToolButton {
                objectName: "typeLocation"
                icon.source: SymbolIcons.source("character.cursor.ibeam")
                display: AbstractButton.IconOnly
                checkable: true
                checked: locationRow.visible
                Accessible.name: "Type a location"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: Accessible.name + " (Ctrl+L)"
                onClicked: locationRow.visible ? dialog.closeLocation()
                                               : dialog.typeLocation(FileDialogLogic.folderLocation(chooser.folder))
            }
        }

        Label {
            objectName: "locationProblem"
            visible: text !== ""
            text: dialog.locationProblem
            color: Brand.redTint
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Layout.fillWidth: true
            Layout.topMargin: -10
        }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The places, each one click away.
            ListView {
                id: placeList

                objectName: "places"
                Accessible.name: "Places"
                clip: true
                model: dialog.places
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                activeFocusOnTab: true
                implicitWidth: 190
                Layout.fillHeight: true
                ScrollBar.vertical: ScrollBar {}
                Keys.onPressed: event => dialog.startsLocation(event)

                delegate: ItemDelegate {
                    id: place

                    required property var modelData

                    objectName: "place:" + modelData.path
                    width: ListView.view.width
                    text: modelData.text
                    icon.source: SymbolIcons.source(modelData.symbol)
                    display: AbstractButton.TextBesideIcon
                    highlighted: modelData.path === chooser.folder
                    Accessible.name: text
                    onClicked: chooser.goTo(modelData.path)

                    // The list has the keyboard, not its entries: the entry the arrows move is ringed.
                    FocusRing {
                        shown: place.ListView.isCurrentItem && placeList.activeFocus
                        offset: -1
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
                    Keys.onPressed: event => dialog.startsLocation(event)

                    // An empty folder has no entry to ring: the list itself is ringed, inside its frame.
                    FocusRing {
                        parent: entries
                        shown: entries.activeFocus && entries.count === 0
                        offset: -1
                    }

                    delegate: ItemDelegate {
                        id: entry

                        required property var modelData
                        required property int index

                        objectName: "fileEntry:" + modelData.name
                        width: ListView.view.width
                        text: modelData.name
                        icon.source: SymbolIcons.source(FileDialogLogic.entrySymbol(modelData.folder))
                        display: AbstractButton.TextBesideIcon
                        Accessible.name: (modelData.folder ? "Folder " : "File ") + modelData.name
                        highlighted: !modelData.folder && modelData.name === chooser.name
                        // Return or Enter does what a double click does: a folder is entered, a file opened
                        // (or saved over, once asked); Space picks, as a click does.
                        readonly property bool handlesReturn: true

                        // What a double click or Return does.
                        function openEntry() {
                            if (modelData.folder) {
                                chooser.enter(modelData.name)
                            } else {
                                chooser.name = modelData.name
                                dialog.take()
                            }
                        }

                        onClicked: {
                            if (modelData.folder)
                                chooser.enter(modelData.name)
                            else
                                chooser.name = modelData.name
                        }
                        onDoubleClicked: {
                            if (!modelData.folder)
                                openEntry()
                        }
                        Keys.onShortcutOverride: event => {
                            event.accepted = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                             && (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
                        }
                        Keys.onReturnPressed: event => pressReturn(event)
                        Keys.onEnterPressed: event => pressReturn(event)

                        // Return or Enter alone, held down or not, opens the entry once.
                        function pressReturn(event) {
                            if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier) {
                                event.accepted = false
                                return
                            }
                            if (!event.isAutoRepeat)
                                openEntry()
                        }

                        FocusRing {
                            shown: entry.ListView.isCurrentItem && entries.activeFocus
                            offset: -1
                        }
                    }
                }

                // Why the list is empty: nothing of this kind, a folder that cannot be read or one that is gone.
                Label {
                    objectName: "emptyFolder"
                    visible: text !== ""
                    anchors.centerIn: parent
                    width: parent.width - 40
                    text: FileDialogLogic.folderSentence(chooser.state, entries.count)
                    color: TextStyle.secondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Accessible.name: text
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
            }
        }

        Label {
            objectName: "fileKind"
            text: FileDialogLogic.kind(dialog.nameFilters)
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
        focus: true
        closePolicy: Popup.CloseOnEscape
        // The frame draws the title; here it names the dialog for a screen reader.
        title: replaceFrame.title
        padding: 0
        topPadding: 0
        header: null
        footer: null
        onOpened: replaceFrame.takeFocus()
        onAccepted: {
            const file = chooser.chosenFile()
            dialog.accept()
            dialog.chosen(file)
        }

        contentItem: SheetFrame {
            id: replaceFrame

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
