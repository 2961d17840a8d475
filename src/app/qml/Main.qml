import QtQuick
import QtQuick.Controls
import Voridez

// The one window of the application, with its menu commands.
ApplicationWindow {
    id: workspace

    readonly property bool hasWorkspace: DudidirStore.hasWorkspace
    readonly property bool locked: DudidirStore.publicDisplay !== null

    objectName: "workspace"
    title: "ORV Voridez"
    width: 1440
    height: 940
    minimumWidth: 1100
    minimumHeight: 740
    visible: true
    palette.highlight: Brand.accent
    palette.link: Brand.accent

    menuBar: MenuBar {
        Menu {
            title: "&File"

            Action {
                objectName: "openSessionRoom"
                text: "Open session room"
                shortcut: "Ctrl+1"
                enabled: MenuCommands.openSessionRoom(workspace.hasWorkspace, workspace.locked,
                                                      DudidirStore.isRecording)
                onTriggered: DudidirStore.screen = Screens.page("Session room")
            }
            Action {
                objectName: "recordTake"
                text: "Record a take"
                shortcut: "Ctrl+Shift+R"
                enabled: MenuCommands.recordTake(DudidirStore.person !== null, workspace.hasWorkspace,
                                                 workspace.locked, DudidirStore.isRecording)
                onTriggered: DudidirStore.screen = Screens.page("Record")
            }
            Action {
                objectName: "syncSavedWork"
                text: "Sync saved work"
                shortcut: "Ctrl+Shift+S"
                enabled: MenuCommands.syncSavedWork(workspace.hasWorkspace, workspace.locked)
                onTriggered: DudidirStore.startSync(false)
            }
            MenuSeparator {}
            Action {
                objectName: "quit"
                text: "Quit"
                shortcut: StandardKey.Quit
                onTriggered: DudidirApp.quit()
            }
        }
        Menu {
            title: "&Help"

            Action {
                objectName: "checkForUpdates"
                text: "Check for Updates…"
                enabled: MenuCommands.checkForUpdates(workspace.hasWorkspace, workspace.locked,
                                                      DudidirStore.isRecording)
                onTriggered: DudidirStore.showUpdates = true
            }
        }
    }

    RootView {
        anchors.fill: parent
    }

    // The device owner's password, asked before a locked public display opens again.
    OwnerPasswordDialog {}

    // Which recording to import, or where to save a copy of one.
    MovieFileDialog {}

    Component.onCompleted: DudidirApp.contentShown()
    onClosing: DudidirApp.windowClosed()
}
