import QtQuick
import Voridez

// A symbol's icon from the desktop's icon theme, `size` points square, drawn in `color`. An unknown symbol
// draws nothing.
Image {
    id: icon

    required property string symbol
    property real size: 16
    property color color: palette.windowText

    width: size
    height: size
    sourceSize: Qt.size(size * 2, size * 2)
    source: SymbolIcons.source(symbol, color)
    fillMode: Image.PreserveAspectFit
    smooth: true
    visible: source != ""
}
