import QtQuick
import QtQuick.Controls
import Voridez

// A borderless button drawn as a link in the accent colour.
AbstractButton {
    id: link

    property int pixelSize: TextStyle.body

    hoverEnabled: true
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 4
    Accessible.role: Accessible.Link
    Accessible.name: text

    contentItem: Text {
        id: label

        text: link.text
        color: Brand.accentTint
        font.pixelSize: link.pixelSize
        font.underline: link.hovered && link.enabled
        opacity: link.enabled ? 1 : 0.45
        verticalAlignment: Text.AlignVCenter
    }

    FocusRing {
        shown: link.visualFocus
        itemRadius: 3
    }
}
