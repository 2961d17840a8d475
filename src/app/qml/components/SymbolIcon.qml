import QtQuick
import Voridez

// A symbol's glyph from the application's icon set, `size` points square, drawn in `color`. An unknown symbol
// draws nothing.
Item {
    id: icon

    required property string symbol
    property real size: 16
    property color color: TextStyle.text

    implicitWidth: size
    implicitHeight: size
    visible: image.source != ""

    Image {
        id: image

        anchors.fill: parent
        sourceSize: Qt.size(icon.size * 2, icon.size * 2)
        source: SymbolIcons.source(icon.symbol, icon.color)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
