import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// Two saved takes of the production side by side, each in its own player, under one shared bar that plays,
// pauses, restarts and skips both, gives both one speed and chooses which one is heard. The page owns the two
// players' models; the store keeps which two takes are chosen.
ColumnLayout {
    id: compare

    property string leftId: ""
    property string rightId: ""

    function remember() {
        CompareViewLogic.rememberSelection(DudidirStore, leftReview, rightReview, leftId, rightId)
    }

    spacing: 20

    onLeftIdChanged: remember()
    onRightIdChanged: remember()
    Component.onCompleted: {
        const pair = CompareViewLogic.firstPair(DudidirStore.takeRecords, DudidirStore.comparison)
        leftId = pair.left
        rightId = pair.right
    }

    ReviewPlayback {
        id: leftReview

        objectName: "leftPlayback"
    }
    ReviewPlayback {
        id: rightReview

        objectName: "rightPlayback"
    }

    // One column: a picker of its take and the take's player.
    component TakeColumn: Card {
        id: column

        required property string title
        required property string chosen
        required property string excluding
        required property ReviewPlayback playback
        readonly property var take: CompareViewLogic.takeOf(DudidirStore.takeRecords, chosen)

        signal choose(string chosenId)

        padding: 22
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop

        ColumnLayout {
            spacing: 14

            RowLayout {
                spacing: 10
                Layout.fillWidth: true

                Label {
                    text: column.title
                    font.weight: Font.DemiBold
                }
                ComboBox {
                    objectName: column.objectName + "Picker"
                    Accessible.name: column.title
                    textRole: "text"
                    valueRole: "value"
                    model: ChoiceListModel {
                        objectName: column.objectName + "Choices"
                        records: CompareViewLogic.options(DudidirStore.takeRecords, column.excluding)
                    }
                    currentIndex: CompareViewLogic.optionIndex(DudidirStore.takeRecords, column.excluding,
                                                               column.chosen)
                    Layout.fillWidth: true
                    onActivated: column.choose(currentValue)
                }
            }
            Loader {
                Layout.fillWidth: true
                active: column.take !== null
                sourceComponent: LocalPlayer {
                    objectName: column.objectName + "Player"
                    take: column.take
                    playback: column.playback
                }
            }
        }
    }

    Loader {
        Layout.fillWidth: true
        sourceComponent: CompareViewLogic.comparable(DudidirStore.takeCount) ? comparison : emptyState
    }

    Component {
        id: comparison

        ColumnLayout {
            spacing: 20

            Card {
                padding: 22
                Layout.fillWidth: true

                ComparisonControls {
                    objectName: "sharedControls"
                    leftPlayback: leftReview
                    rightPlayback: rightReview
                }
            }
            RowLayout {
                spacing: 20
                Layout.fillWidth: true

                TakeColumn {
                    objectName: "left"
                    title: "Left take"
                    chosen: compare.leftId
                    excluding: compare.rightId
                    playback: leftReview
                    onChoose: chosenId => compare.leftId = chosenId
                }
                TakeColumn {
                    objectName: "right"
                    title: "Right take"
                    chosen: compare.rightId
                    excluding: compare.leftId
                    playback: rightReview
                    onChoose: chosenId => compare.rightId = chosenId
                }
            }
            Label {
                text: "Choose either take above. Each player has its own playback and sound controls."
                font.pixelSize: TextStyle.caption
                color: TextStyle.secondary
            }
        }
    }

    Component {
        id: emptyState

        ColumnLayout {
            spacing: 16

            Empty {
                objectName: "compareEmpty"
                title: "Save two takes to compare"
                detail: "Record or import two performances in this production. Both players work with your saved copies offline."
                icon: "rectangle.split.2x1"
                Layout.fillWidth: true
            }
            Button {
                objectName: "openRecordings"
                role: "primary"
                text: "Open recordings"
                Layout.alignment: Qt.AlignHCenter
                onClicked: DudidirStore.screen = Screens.page("Recordings")
            }
        }
    }
}
