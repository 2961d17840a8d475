import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// Every production the account may see, as cards in a grid of as many columns as fit, saying whether the
// account may edit it or only view it. Opening one makes it current and moves on to its sessions.
ColumnLayout {
    id: page

    spacing: 24

    Empty {
        objectName: "noProductions"
        visible: ProductionsViewLogic.showsEmpty(DudidirStore.hasWorkspace, DudidirStore.productions.length)
        title: "No casting access"
        detail: "This account has no confirmed casting productions. Your organization administrator can grant casting access."
        icon: "building.2"
        Layout.fillWidth: true
    }

    GridLayout {
        id: grid

        readonly property string leading: ProductionsViewLogic.leadingProduction(DudidirStore.productions,
                                                                                 DudidirStore.productionId)

        columns: ProductionsViewLogic.columns(page.width, columnSpacing)
        columnSpacing: 20
        rowSpacing: 20
        Layout.fillWidth: true

        Repeater {
            model: KeyedListModel {
                values: DudidirStore.productions
            }

            delegate: Card {
                id: card

                required property var record

                objectName: "production-" + record.id
                padding: 22
                Layout.fillWidth: true
                Layout.preferredWidth: (grid.width - (grid.columns - 1) * grid.columnSpacing) / grid.columns
                Layout.fillHeight: true

                ColumnLayout {
                    spacing: 20

                    SymbolIcon {
                        symbol: "building.2.crop.circle"
                        size: 34
                        color: Brand.accentTint
                    }
                    Label {
                        text: card.record.name
                        font.pixelSize: TextStyle.title2
                        font.weight: Font.DemiBold
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Label {
                        text: card.record.organization
                        color: TextStyle.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Badge {
                        text: ProductionsViewLogic.accessBadge(card.record.canEdit)
                        color: Brand.greenTint
                    }
                    Button {
                        objectName: "openProduction-" + card.record.id
                        role: card.record.id === grid.leading ? "primary" : "secondary"
                        text: "Open production"
                        onClicked: {
                            DudidirStore.selectProduction(card.record.id)
                            DudidirStore.screen = Screens.page("Sessions")
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }
}
