import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The saved takes of the selected production, the one added last first: each with its still and a play
// button, its details, the favourite star, where it is stored and the box that chooses it for side-by-side
// comparison. Everything shown and changed here is the store's.
ColumnLayout {
    id: page

    readonly property var cards: RecordingsViewLogic.cards(DudidirStore.takes)
    readonly property bool hasTakes: cards.length > 0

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
            BorderedButton {
                objectName: "openRecordingWorkspace"
                prominent: true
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

    GridLayout {
        id: grid

        objectName: "takeCards"
        visible: page.hasTakes
        // Every column as wide as the others, however many cards there are; worked out from the page's width,
        // which the grid's own follows.
        readonly property real cellWidth: (page.width - (columns - 1) * columnSpacing) / columns

        columns: RecordingsViewLogic.columnCount(page.width, columnSpacing)
        rowSpacing: 18
        columnSpacing: 16
        Layout.fillWidth: true

        Repeater {
            model: KeyedListModel {
                values: page.cards
            }

            delegate: Card {
                id: card

                required property var record

                objectName: "take-" + record.id
                padding: 22
                Layout.fillWidth: true
                Layout.preferredWidth: 270
                Layout.maximumWidth: grid.cellWidth > 0 ? grid.cellWidth : Number.POSITIVE_INFINITY
                Layout.alignment: Qt.AlignTop

                ColumnLayout {
                    spacing: 15

                    AbstractButton {
                        objectName: "play-" + card.record.id
                        padding: 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 130
                        Accessible.role: Accessible.Button
                        Accessible.name: card.record.playLabel
                        onClicked: DudidirStore.selectedTakeId = card.record.id

                        background: Rectangle {
                            radius: 10
                            color: Brand.ink
                        }
                        contentItem: Item {
                            TakeThumbnail {
                                objectName: "thumbnail-" + card.record.id
                                anchors.fill: parent
                                store: DudidirStore
                                take: card.record.take
                            }
                            SymbolIcon {
                                anchors.centerIn: parent
                                symbol: "play.circle"
                                size: 36
                                color: "white"
                            }
                        }
                    }

                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true

                        Label {
                            objectName: "talent-" + card.record.id
                            text: card.record.talentName
                            font.pixelSize: TextStyle.headline
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        ToolButton {
                            objectName: "favorite-" + card.record.id
                            Accessible.name: card.record.favorite ? "Favorite take" : "Not a favorite take"
                            onClicked: DudidirStore.favorite(card.record.id)

                            contentItem: SymbolIcon {
                                objectName: "favoriteSymbol-" + card.record.id
                                symbol: card.record.favorite ? "star.fill" : "star"
                                size: 16
                                color: Brand.accent
                            }
                        }
                    }

                    Label {
                        objectName: "caption-" + card.record.id
                        text: card.record.caption
                        font.pixelSize: TextStyle.caption
                        color: TextStyle.secondary
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    Badge {
                        objectName: "status-" + card.record.id
                        text: card.record.status
                        color: Brand.green
                    }

                    CheckBox {
                        id: compare

                        function follow() {
                            checked = Qt.binding(() => DudidirStore.comparison.indexOf(card.record.id) >= 0)
                        }

                        objectName: "compare-" + card.record.id
                        text: RecordingsViewLogic.compareCheckTitle
                        padding: 0
                        Component.onCompleted: follow()
                        // The store decides; a refused tick leaves the box as the store's set has it.
                        onToggled: {
                            RecordingsViewLogic.setCompared(DudidirStore, card.record.id, checked)
                            follow()
                        }
                    }
                }
            }
        }
    }

    BorderedButton {
        objectName: "openComparison"
        visible: page.hasTakes
        text: RecordingsViewLogic.compareTitle
        enabled: RecordingsViewLogic.comparable(DudidirStore.comparison)
        onClicked: DudidirStore.screen = Screens.page("Compare")
    }
}
