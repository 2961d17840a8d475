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
    readonly property int face: RootViewLogic.face(hasWorkspace, locked,
                                                   DudidirStore.screen === Screens.page("Record"))

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ToolBar {
            objectName: "toolbar"
            visible: root.hasWorkspace && !root.locked
            Layout.fillWidth: true

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                ToolButton {
                    objectName: "signOut"
                    text: "Sign out"
                    icon.name: SymbolIcons.name("rectangle.portrait.and.arrow.right")
                    display: AbstractButton.TextBesideIcon
                    enabled: RootViewLogic.signOutEnabled(DudidirStore.isRecording, DudidirStore.busy,
                                                          DudidirStore.syncing)
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Sign out of Voridez. Saved recordings stay on this Mac."
                    onClicked: DudidirStore.signOut()
                }
                Item { Layout.fillWidth: true }
            }
        }

        Loader {
            objectName: "face"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: [signInFace, publicDisplayFace, recordingFace, workspaceFace][root.face]
        }
    }

    Component {
        id: signInFace
        SignInView {}
    }

    Component {
        id: recordingFace
        RecordView {
            camera: DudidirStore.camera
        }
    }

    Component {
        id: publicDisplayFace

        // On the window's canvas from edge to edge, as the board is drawn.
        Rectangle {
            color: Brand.canvas

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true
                    Layout.margins: 18
                    DudidirMark { size: 32 }
                    Label {
                        text: "ORV Voridez"
                        font.pixelSize: TextStyle.headline
                        font.weight: Font.DemiBold
                    }
                    SymbolIcon {
                        symbol: "lock.fill"
                        size: 11
                        color: TextStyle.text
                    }
                    Label {
                        text: "Public display"
                        font.pixelSize: TextStyle.caption
                    }
                    Item { Layout.fillWidth: true }
                    BorderedButton {
                        objectName: "staffUnlock"
                        text: "Staff unlock"
                        onClicked: DudidirStore.startLeavePublicDisplay()
                    }
                }

                // The board or the self check-in alone, by public name only.
                ScrollView {
                    id: display

                    objectName: "publicDisplay"
                    contentWidth: width
                    // Never wider than the view: no horizontal bar lies over the last line.
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    contentHeight: shown.height
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Loader {
                        id: shown

                        width: display.width
                        sourceComponent: RootViewLogic.showsLobby(DudidirStore.publicDisplay?.mode ?? "")
                                         ? lobbyDisplay : kioskDisplay
                    }
                }
            }
        }
    }

    Component {
        id: lobbyDisplay
        LobbyView {}
    }

    Component {
        id: kioskDisplay
        KioskView {}
    }

    Component {
        id: workspaceFace

        SplitView {
            orientation: Qt.Horizontal

            Sidebar {
                SplitView.minimumWidth: 215
                SplitView.preferredWidth: 228
                SplitView.maximumWidth: 260
            }

            Rectangle {
                color: Brand.canvas
                SplitView.fillWidth: true

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    WorkspaceBar {
                        Layout.fillWidth: true
                        Layout.leftMargin: 26
                        Layout.rightMargin: 26
                        Layout.topMargin: 16
                        Layout.bottomMargin: 16
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: TextStyle.tertiary
                        opacity: 0.4
                    }
                    ScreenView {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: TextStyle.tertiary
                        opacity: 0.4
                    }
                    RowLayout {
                        objectName: "statusStrip"
                        spacing: 10
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Layout.topMargin: 12
                        Layout.bottomMargin: 12

                        SymbolIcon {
                            symbol: RootViewLogic.statusSymbol(DudidirStore.rehearsal)
                            size: 14
                            color: Brand.green
                        }
                        Label {
                            objectName: "notice"
                            text: RootViewLogic.statusText(DudidirStore.notice)
                            font.pixelSize: TextStyle.caption
                            maximumLineCount: 2
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        BusyIndicator {
                            objectName: "working"
                            visible: DudidirStore.busy || DudidirStore.syncing
                            running: visible
                            Layout.preferredWidth: 16
                            Layout.preferredHeight: 16
                        }
                    }
                }
            }
        }
    }

    // The updates sheet, made afresh for every presentation.
    Loader {
        active: DudidirStore.showUpdates
        sourceComponent: Popup {
            id: updatesSheet

            objectName: "updatesSheet"
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            focus: true
            padding: 0
            closePolicy: Popup.CloseOnEscape
            onClosed: DudidirStore.showUpdates = false
            Component.onCompleted: open()

            contentItem: UpdatesView {
                onDone: updatesSheet.close()
            }
        }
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
