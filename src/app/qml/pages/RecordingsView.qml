import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The saved takes of the selected production, the one added last first: each with its still and a play
// button, its details, the favourite star, where it is stored and the box that chooses it for side-by-side
// comparison. Everything shown and changed here is the store's.
ColumnLayout {
    id: page

    readonly property bool hasTakes: DudidirStore.takeCount > 0

    spacing: 20

    Card {
        objectName: "noTakes"
        visible: !page.hasTakes
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 0

            Empty {
                objectName: "noTakesState"
                title: RecordingsViewLogic.emptyTitle
                detail: RecordingsViewLogic.emptyDetail
                icon: RecordingsViewLogic.emptySymbol
                Layout.fillWidth: true
            }
            Button {
                objectName: "openRecordingWorkspace"
                role: "primary"
                text: RecordingsViewLogic.recordTitle
                Layout.alignment: Qt.AlignHCenter
                onClicked: DudidirStore.screen = Screens.page("Record")
            }
        }
    }

    // The take chosen with its play button, in the player; a chosen take of another production shows none.
    Card {
        objectName: "playerCard"
        visible: page.hasTakes && DudidirStore.selectedTake !== null
        padding: 22
        Layout.fillWidth: true

        Loader {
            active: page.hasTakes && DudidirStore.selectedTake !== null
            sourceComponent: LocalPlayer {
                objectName: "player"
                take: DudidirStore.selectedTake
            }
        }
    }

    // Only the cards near what the window shows are made: a production may hold thousands of takes.
    LazyView {
        objectName: "takeCards"
        visible: page.hasTakes
        // The grid keeps the gap after each card inside the card's cell, the last column's too.
        trailing: grid.columnSpacing
        Layout.fillWidth: true

        GridView {
            id: grid

            readonly property int columnSpacing: 16
            readonly property int rowSpacing: 18
            // As many columns as the page's width holds; the grid is one gap wider than the page.
            readonly property int columns: RecordingsViewLogic.columnCount(width - columnSpacing, columnSpacing)
            // As tall as the tallest card made so far: every card is as tall as the others.
            property real cardHeight: 0

            cellWidth: width / columns
            cellHeight: (cardHeight > 0 ? cardHeight : 320) + rowSpacing
            model: KeyedListModel {
                records: RecordingsViewLogic.newestFirst(DudidirStore.takeRecords)
            }

            delegate: Card {
                id: card

                // The take's map, and what its card shows of it.
                required property var record
                readonly property var shown: RecordingsViewLogic.card(record)

                objectName: "take-" + record.id
                width: grid.cellWidth - grid.columnSpacing
                height: grid.cellHeight - grid.rowSpacing
                padding: 22
                onImplicitHeightChanged: grid.cardHeight = Math.max(grid.cardHeight, implicitHeight)
                Component.onCompleted: grid.cardHeight = Math.max(grid.cardHeight, implicitHeight)

                ColumnLayout {
                    spacing: 15

                    AbstractButton {
                        id: play

                        objectName: "play-" + card.shown.id
                        padding: 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 130
                        Accessible.role: Accessible.Button
                        Accessible.name: card.shown.playLabel
                        onClicked: DudidirStore.selectedTakeId = card.shown.id

                        background: Rectangle {
                            radius: 10
                            color: Brand.ink
                        }
                        contentItem: Item {
                            TakeThumbnail {
                                objectName: "thumbnail-" + card.shown.id
                                anchors.fill: parent
                                store: DudidirStore
                                take: card.record
                            }
                            SymbolIcon {
                                anchors.centerIn: parent
                                symbol: "play.circle"
                                size: 36
                                color: "white"
                            }
                        }

                        FocusRing {
                            shown: play.visualFocus
                            itemRadius: 10
                        }
                    }

                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true

                        Label {
                            objectName: "talent-" + card.shown.id
                            text: card.shown.talentName
                            font.pixelSize: TextStyle.headline
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        ToolButton {
                            objectName: "favorite-" + card.shown.id
                            Accessible.name: card.shown.favorite ? "Favorite take" : "Not a favorite take"
                            onClicked: DudidirStore.favorite(card.shown.id)

                            contentItem: SymbolIcon {
                                objectName: "favoriteSymbol-" + card.shown.id
                                symbol: card.shown.favorite ? "star.fill" : "star"
                                size: 16
                                color: Brand.accentTint
                            }
                        }
                    }

                    Label {
                        objectName: "caption-" + card.shown.id
                        text: card.shown.caption
                        font.pixelSize: TextStyle.caption
                        color: TextStyle.secondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    Badge {
                        objectName: "status-" + card.shown.id
                        text: card.shown.status
                        color: Brand.greenTint
                    }

                    CheckBox {
                        id: compare

                        function follow() {
                            checked = Qt.binding(() => DudidirStore.comparison.indexOf(card.shown.id) >= 0)
                        }

                        objectName: "compare-" + card.shown.id
                        text: RecordingsViewLogic.compareCheckTitle
                        padding: 0
                        Component.onCompleted: follow()
                        // The store decides; a refused tick leaves the box as the store's set has it.
                        onToggled: {
                            RecordingsViewLogic.setCompared(DudidirStore, card.shown.id, checked)
                            follow()
                        }
                    }
                }
            }
        }
    }

    Button {
        objectName: "openComparison"
        visible: page.hasTakes
        text: RecordingsViewLogic.compareTitle
        enabled: RecordingsViewLogic.comparable(DudidirStore.comparison)
        onClicked: DudidirStore.screen = Screens.page("Compare")
    }
}
