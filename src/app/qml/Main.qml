import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The one window of the application, with its menu commands.
ApplicationWindow {
    id: workspace

    readonly property bool hasWorkspace: DudidirStore.hasWorkspace
    readonly property bool locked: DudidirStore.publicDisplay !== null
    readonly property real barsAbove: menuBar && menuBar.visible ? menuBar.height : 0
    readonly property size opening: RootViewLogic.openingSize(workspace)

    objectName: "workspace"
    title: "ORV Voridez"
    // Its usual size, or the room the desktop leaves on its screen where that is less; worked out once, as it
    // opens.
    width: opening.width
    height: opening.height
    // The content keeps its least size below the menu bar.
    minimumWidth: RootViewLogic.windowMinimum(barsAbove).width
    minimumHeight: RootViewLogic.windowMinimum(barsAbove).height
    visible: true

    // The menu commands belong to the window, so that their shortcuts work from the start; each menu makes its
    // entries when it first opens, so that nothing of a closed menu is built before the window shows.
    Action {
        id: openSessionRoom

        objectName: "openSessionRoom"
        text: "Open session room"
        shortcut: "Ctrl+1"
        enabled: MenuCommands.openSessionRoom(workspace.hasWorkspace, workspace.locked, DudidirStore.isRecording)
        onTriggered: DudidirStore.screen = Screens.page("Session room")
    }
    Action {
        id: recordTake

        objectName: "recordTake"
        text: "Record a take"
        shortcut: "Ctrl+Shift+R"
        enabled: MenuCommands.recordTake(DudidirStore.person !== null, workspace.hasWorkspace, workspace.locked,
                                         DudidirStore.isRecording)
        onTriggered: DudidirStore.screen = Screens.page("Record")
    }
    Action {
        id: syncSavedWork

        objectName: "syncSavedWork"
        text: "Sync saved work"
        shortcut: "Ctrl+Shift+S"
        enabled: MenuCommands.syncSavedWork(workspace.hasWorkspace, workspace.locked)
        onTriggered: DudidirStore.startSync(false)
    }
    Action {
        id: quit

        objectName: "quit"
        text: "Quit"
        shortcut: "Ctrl+Q"
        onTriggered: DudidirApp.quit()
    }
    Action {
        id: checkForUpdates

        objectName: "checkForUpdates"
        text: "Check for Updates…"
        enabled: MenuCommands.checkForUpdates(workspace.hasWorkspace, workspace.locked, DudidirStore.isRecording)
        onTriggered: DudidirStore.showUpdates = true
    }

    Component {
        id: separator

        MenuSeparator {}
    }

    // One row of chrome above the content: the menus, and at its end "Sign out" while a workspace is open, also
    // while the recording page fills the window. The public faces a locked display: it shows neither.
    menuBar: ToolBar {
        objectName: "chrome"
        visible: !workspace.locked
        topPadding: 2
        bottomPadding: 3
        leftPadding: 2
        rightPadding: 10
        // As high whether "Sign out" is shown or not: the window's least size is the same before and after
        // sign-in.
        contentHeight: Math.max(menus.implicitHeight, signOut.implicitHeight)
        // As high as its tallest control: no band beyond the row itself.
        background: Rectangle {
            color: Brand.canvas

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Brand.line
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 8

            MenuBar {
                id: menus

                objectName: "menus"
                // Access keys are underlined while Alt is held, as the desktop's menu bars do.
                mnemonicsShown: AltKey.held
                padding: 0
                background: null
                Layout.alignment: Qt.AlignVCenter

                Menu {
                    id: fileMenu

                    objectName: "fileMenu"
                    title: "&File"
                    onAboutToShow: {
                        if (count > 0)
                            return
                        addAction(openSessionRoom)
                        addAction(recordTake)
                        addAction(syncSavedWork)
                        addItem(separator.createObject(fileMenu.contentItem))
                        addAction(quit)
                    }
                }
                Menu {
                    objectName: "helpMenu"
                    title: "&Help"
                    onAboutToShow: if (count === 0) addAction(checkForUpdates)
                }
            }
            // F10 opens the first menu, as on the desktops; from there Left and Right go through the others.
            Shortcut {
                sequence: "F10"
                enabled: menus.visible
                onActivated: menus.itemAt(0).triggered()
            }
            Item {
                Layout.fillWidth: true
            }
            ToolButton {
                id: signOut

                objectName: "signOut"
                visible: workspace.hasWorkspace && !workspace.locked
                text: "Sign out"
                icon.source: SymbolIcons.source("rectangle.portrait.and.arrow.right")
                display: AbstractButton.TextBesideIcon
                enabled: RootViewLogic.signOutEnabled(DudidirStore.isRecording, DudidirStore.busy,
                                                      DudidirStore.syncing)
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Sign out of Voridez. Saved recordings stay on this computer."
                onClicked: DudidirStore.signOut()
            }
        }
    }

    RootView {
        id: rootView

        anchors.fill: parent
    }

    // The device owner's password, asked before a locked public display opens again; made only while asked.
    Loader {
        active: DudidirStore.ownerPrompt.open
        source: "OwnerPasswordDialog.qml"
    }

    // Which recording to import, or where to save a copy of one; made only while asked.
    Loader {
        active: DudidirStore.filePanel.open
        source: "MovieFileDialog.qml"
    }

    Component.onCompleted: DudidirApp.contentShown()
    onClosing: DudidirApp.windowClosed()
}
