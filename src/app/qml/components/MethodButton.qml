import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// A full-width sign-in method in the style's bordered button: an icon (a brand image, else a symbol) and a
// title, in the large size, outlined and tinted in the accent colour while selected (checked).
Button {
    id: method

    property string symbol: ""
    property url image: ""
    property bool selected: false

    size: "large"
    Layout.fillWidth: true
    font.weight: Font.Medium
    icon.source: image != "" ? image : SymbolIcons.source(symbol)
    icon.width: image != "" ? 19 : 16
    icon.height: image != "" ? 19 : 16
    // The images of the methods are marks in one colour, which take the title's as the symbols do.
    icon.color: foreground
    checked: selected
    Accessible.name: text
}
