import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// A headline number on a card: what it counts, the number in a colour chosen by the symbol, and a line
// saying what it means.
Card {
    id: metric

    required property string label
    required property string value
    required property string detail
    required property string icon

    readonly property color tint: Brand.tone(MetricLogic.tint(icon))

    padding: 22
    Accessible.name: label + " " + value

    ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true

            Label {
                text: metric.label
                font.pixelSize: TextStyle.callout
                color: TextStyle.secondary
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: 34
                implicitHeight: 34
                radius: 10
                color: Brand.wash(metric.tint)

                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: metric.icon
                    size: 17
                    color: metric.tint
                }
            }
        }
        Label {
            objectName: "metricValue"
            text: metric.value
            color: metric.tint
            font.pixelSize: 36
            font.weight: Font.DemiBold
        }
        Label {
            text: metric.detail
            font.pixelSize: TextStyle.caption
            color: TextStyle.secondary
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
