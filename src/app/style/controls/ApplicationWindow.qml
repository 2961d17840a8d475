import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// The window: the canvas colour behind everything, and the accent colour for selected text and links.
T.ApplicationWindow {
    color: Brand.canvas
    palette.highlight: Brand.accent
    palette.highlightedText: Brand.accentText
    palette.link: Brand.accentTint
}
