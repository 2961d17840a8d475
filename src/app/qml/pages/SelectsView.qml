import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The day's standout talent, worked out from the evaluations saved on this machine, and the favourite takes,
// each with the way to review it. Nothing here is sent anywhere.
ColumnLayout {
    id: page


    spacing: 20

    Card {
        objectName: "shortlist"
        padding: 22
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 15

            Label {
                text: "Your shortlist"
                font.pixelSize: TextStyle.title3
                font.weight: Font.DemiBold
            }
            Empty {
                objectName: "noShortlist"
                visible: shortlist.count === 0
                title: "Standout performances live here"
                detail: "Save an evaluation with four or five stars, Callback, or Hold. These choices remain local to this device."
                icon: "star"
                Layout.fillWidth: true
            }
            // Only the rows near what the window shows are made.
            LazyView {
                visible: shortlist.count > 0
                Layout.fillWidth: true

                ListView {
                    spacing: 15
                    model: KeyedListModel {
                        id: shortlist

                        objectName: "shortlistRows"
                        records: SelectsViewLogic.shortlist(DudidirStore.evaluationRecords,
                                                            DudidirStore.productionId, DudidirStore.peopleRecords)
                    }

                    delegate: PersonRow {
                        required property var record

                        width: ListView.view.width
                        person: record
                    }
                }
            }
        }
    }

    LazyView {
        visible: favorites.count > 0
        Layout.fillWidth: true

        ListView {
            spacing: 20
            model: KeyedListModel {
                id: favorites

                objectName: "favoriteRows"
                records: SelectsViewLogic.favorites(DudidirStore.takeRecords)
            }

            delegate: Card {
                id: favorite

                required property var record

                objectName: "favorite-" + record.id
                width: ListView.view.width
                padding: 22

                RowLayout {
                    spacing: 8

                    SymbolIcon {
                        symbol: "star.fill"
                        size: 15
                        color: Brand.accentTint
                    }
                    Label {
                        objectName: "favoriteLabel-" + favorite.record.id
                        text: favorite.record.label
                        font.pixelSize: TextStyle.body
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "reviewFavorite-" + favorite.record.id
                        text: "Review favorite"
                        onClicked: {
                            DudidirStore.selectedTakeId = favorite.record.id
                            DudidirStore.screen = Screens.page("Recordings")
                        }
                    }
                }
            }
        }
    }
}
