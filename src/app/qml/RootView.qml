import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The content of the window. From the store's state it shows the sign-in screen, the locked public display,
// the recording page over the whole window, or the workspace: a sidebar of pages beside the workspace bar,
// the page and the status strip. Over all four it keeps the updates sheet and the one alert.
Item {
    id: root

    readonly property bool hasWorkspace: DudidirStore.hasWorkspace
    readonly property bool locked: DudidirStore.publicDisplay !== null
    readonly property int face: RootViewLogic.face(hasWorkspace, locked,
                                                   DudidirStore.screen === Screens.page("Record"))

    Loader {
        objectName: "face"
        anchors.fill: parent
        // Only the face shown is made, and only its file is compiled: the window's first frame needs no
        // more than the workspace or the sign-in screen.
        source: ["SignInView.qml", "PublicDisplayFrame.qml", "RecordView.qml", "WorkspaceFrame.qml"][root.face]
    }

    // The updates sheet, made afresh for every presentation.
    Loader {
        active: DudidirStore.showUpdates
        source: "UpdatesSheet.qml"
    }

    // The one alert, while the store holds an error; its file is read only then.
    Loader {
        active: DudidirStore.error !== null
        source: "AlertDialog.qml"
    }
}
