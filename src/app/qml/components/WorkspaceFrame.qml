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

            WorkspaceBar {
                Layout.fillWidth: true
                Layout.leftMargin: 26
                Layout.rightMargin: 26
                Layout.topMargin: 16
                Layout.bottomMargin: 16
            }
            Divider {}
            ScreenView {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            Divider {}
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
