import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The locked public display over the whole window: a header with the staff's way back, and below it the board
// or the self check-in alone, by public name only.
Rectangle {
    // On the window's canvas from edge to edge, as the board is drawn.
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
            Button {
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

    Component {
        id: lobbyDisplay
        LobbyView {}
    }

    Component {
        id: kioskDisplay
        KioskView {}
    }
}
