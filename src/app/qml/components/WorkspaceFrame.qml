import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The open workspace: the sidebar of pages beside the workspace bar, the current page and the status strip.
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

            // The bars above and below the page are opaque and drawn over it: the page scrolls between them and
            // nothing of it shows behind them.
            Rectangle {
                objectName: "workspaceBar"
                color: Brand.canvas
                z: 1
                implicitHeight: bar.implicitHeight + 32
                Layout.fillWidth: true

                WorkspaceBar {
                    id: bar

                    anchors.fill: parent
                    anchors.leftMargin: 26
                    anchors.rightMargin: 26
                    anchors.topMargin: 16
                    anchors.bottomMargin: 16
                }
            }
            Divider {
                z: 1
            }
            ScreenView {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            Divider {
                z: 1
            }
            Rectangle {
                objectName: "statusStrip"
                color: Brand.canvas
                z: 1
                implicitHeight: strip.implicitHeight + 24
                Layout.fillWidth: true

                RowLayout {
                    id: strip

                    spacing: 10
                    anchors.fill: parent
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    anchors.topMargin: 12
                    anchors.bottomMargin: 12

                    SymbolIcon {
                        symbol: RootViewLogic.statusSymbol(DudidirStore.rehearsal)
                        size: 14
                        color: Brand.greenTint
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
                    // Made while the store is at work: its file, and the module of the spinner it shows, are
                    // read when the store is first busy, not with the window.
                    Loader {
                        visible: DudidirStore.busy || DudidirStore.syncing
                        active: visible
                        source: "WorkingIndicator.qml"
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                    }
                }
            }
        }
    }
}
