import QtQuick
import QtQuick.Controls
import Voridez

// A rounded panel on the desktop's background colour with a faint outline. It holds one item, which fills
// the card inside `padding` (callers always choose it; a headline tile uses 22). Give it
// Layout.fillWidth: true to span the width it is given.
Pane {
    id: card

    // The one item the card holds.
    readonly property Item held: contentChildren.length > 0 ? contentChildren[0] : null

    background: Rectangle {
        radius: 14
        color: Brand.surface
        border.width: 1
        border.color: Qt.rgba(TextStyle.text.r, TextStyle.text.g, TextStyle.text.b, 0.07)
    }

    Binding {
        target: card.held
        when: card.held !== null
        property: "width"
        value: card.availableWidth
    }
    Binding {
        target: card.held
        when: card.held !== null
        property: "height"
        value: card.availableHeight
    }
}
