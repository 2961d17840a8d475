import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The page of the workspace that the store names: its title for now.
Item {
    id: page

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 6

        Label {
            objectName: "pageTitle"
            text: Screens.title(DudidirStore.screen)
            font.pixelSize: TextStyle.largeTitle
            font.weight: Font.DemiBold
        }
        Label {
            text: Labels.calendar(DudidirStore.date)
            font.pixelSize: TextStyle.callout
            color: TextStyle.secondary
        }
        Item { Layout.fillHeight: true }
    }
}
