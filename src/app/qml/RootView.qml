import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The content of the window. From the store's state it shows the sign-in screen, the locked public display,
// the recording page over the whole window, or the workspace: a sidebar of pages beside the workspace bar,
// the page and the status strip. Above all four it keeps "Sign out", the updates sheet and the one alert.
Item {
    id: root

    readonly property bool hasWorkspace: DudidirStore.hasWorkspace
    readonly property bool locked: DudidirStore.publicDisplay !== null
    // The height of the bars above the face while they are shown.
    readonly property real barsHeight: toolbar.visible ? toolbar.height : 0
    readonly property int face: RootViewLogic.face(hasWorkspace, locked,
                                                   DudidirStore.screen === Screens.page("Record"))

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToolBar {
            id: toolbar

            objectName: "toolbar"
            visible: root.hasWorkspace && !root.locked
            Layout.fillWidth: true

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                ToolButton {
                    objectName: "signOut"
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
                Item { Layout.fillWidth: true }
            }
        }

        Loader {
            objectName: "face"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Only the face shown is made, and only its file is compiled: the window's first frame needs no
            // more than the workspace or the sign-in screen.
            source: ["SignInView.qml", "PublicDisplayFrame.qml", "RecordView.qml", "WorkspaceFrame.qml"][root.face]
        }
    }

    // The updates sheet, made afresh for every presentation.
    Loader {
        active: DudidirStore.showUpdates
        source: "UpdatesSheet.qml"
    }

    // The one alert, while the store holds an error.
    Loader {
        active: DudidirStore.error !== null
        sourceComponent: Dialog {
            id: alert

            objectName: "alert"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            focus: true
            title: "ORV Voridez"
            standardButtons: Dialog.Ok
            closePolicy: Popup.CloseOnEscape
            width: Math.min(420, root.width - 80)
            onClosed: DudidirStore.error = null
            Component.onCompleted: {
                standardButton(Dialog.Ok).objectName = "alertOk"
                open()
            }

            Label {
                objectName: "alertMessage"
                width: parent.width
                text: RootViewLogic.alertMessage(DudidirStore.error ?? "", root.locked)
                wrapMode: Text.WordWrap
            }

            Shortcut {
                sequences: ["Return", "Enter"]
                onActivated: alert.accept()
            }
        }
    }
}
