import QtQuick
import Voridez

// A time or count that changes in place, in the interface font with digits of one width: every digit stands
// in a cell as wide as the widest digit, so that the text does not shift as its digits change. (Qt 6.4 sets
// no OpenType features, so the font's own tabular figures cannot be asked for.)
Item {
    id: figures

    property string text: ""
    property font font: Qt.application.font
    property color color: TextStyle.text
    property int horizontalAlignment: Text.AlignLeft

    readonly property real digitWidth: Math.max(metrics.advanceWidth("0"), metrics.advanceWidth("1"),
                                                metrics.advanceWidth("2"), metrics.advanceWidth("3"),
                                                metrics.advanceWidth("4"), metrics.advanceWidth("5"),
                                                metrics.advanceWidth("6"), metrics.advanceWidth("7"),
                                                metrics.advanceWidth("8"), metrics.advanceWidth("9"))

    implicitWidth: row.implicitWidth
    implicitHeight: metrics.height
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics

        font: figures.font
    }

    Row {
        id: row

        x: figures.horizontalAlignment === Text.AlignHCenter ? (figures.width - width) / 2
           : figures.horizontalAlignment === Text.AlignRight ? figures.width - width : 0
        anchors.verticalCenter: parent.verticalCenter

        Repeater {
            model: figures.text.split("")

            Text {
                required property string modelData

                width: modelData >= "0" && modelData <= "9" ? figures.digitWidth : implicitWidth
                text: modelData
                font: figures.font
                color: figures.color
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
