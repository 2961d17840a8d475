import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The lobby board for the waiting room: who is in the audition room and who has checked in and waits, by
// public name only, following the day as it changes. Staff can lock the machine into it; the same board is
// then all the window shows.
Rectangle {
    id: page

    readonly property var board: LobbyViewLogic.board(DudidirStore.peopleRecords, DudidirStore.production)

    color: Brand.canvas
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    component PublicColumn: Card {
        id: publicColumn

        required property string title
        // The column's lines, for KeyedListModel's `records`.
        required property var names
        required property color tint

        padding: 30
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop

        ColumnLayout {
            spacing: 24

            Label {
                text: publicColumn.title
                font.pixelSize: TextStyle.caption
                font.weight: Font.Bold
                color: publicColumn.tint
            }
            Label {
                visible: lines.count === 0
                text: "—"
                font.pixelSize: TextStyle.largeTitle
                color: TextStyle.secondary
            }
            // Only the names near what the window shows are made: a busy day has hundreds waiting.
            LazyView {
                visible: lines.count > 0
                Layout.fillWidth: true

                ListView {
                    spacing: 24
                    model: KeyedListModel {
                        id: lines

                        objectName: publicColumn.objectName + "Rows"
                        records: publicColumn.names
                    }

                    delegate: Label {
                        required property var record

                        objectName: "lobby-" + record.id
                        width: ListView.view.width
                        text: record.name
                        font.pixelSize: 28
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    ColumnLayout {
        id: column

        width: page.width
        spacing: 36

        RowLayout {
            spacing: 8
            Layout.topMargin: 40
            Layout.alignment: Qt.AlignHCenter

            SymbolIcon {
                symbol: "viewfinder"
                size: 16
                color: TextStyle.text
            }
            Label {
                text: "ORV DUDIDIR"
                font.pixelSize: TextStyle.title3
                font.weight: Font.Bold
            }
        }
        Label {
            text: "Welcome to the room"
            font.family: TextStyle.serif
            font.pixelSize: 42
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Label {
            objectName: "lobbyProduction"
            text: page.board.production
            font.pixelSize: TextStyle.title2
            color: TextStyle.secondary
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Button {
            objectName: "startLobby"
            visible: DudidirStore.publicDisplay === null
            // For staff, before the display is handed over.
            role: "tinted"
            text: "Start locked public display"
            Layout.alignment: Qt.AlignHCenter
            onClicked: DudidirStore.startPublicDisplay("lobby")
        }
        RowLayout {
            spacing: 28
            Layout.fillWidth: true
            Layout.leftMargin: 40
            Layout.rightMargin: 40

            PublicColumn {
                objectName: "inTheRoom"
                title: "IN THE ROOM"
                names: page.board.inRoom
                tint: Brand.accentTint
            }
            PublicColumn {
                objectName: "checkedIn"
                title: "CHECKED IN"
                names: page.board.checkedIn
                tint: Brand.greenTint
            }
        }
        Label {
            text: "Please wait until a member of the casting team calls you."
            font.pixelSize: TextStyle.title3
            color: TextStyle.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.bottomMargin: 40
        }
    }
}
