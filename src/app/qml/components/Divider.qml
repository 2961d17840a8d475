import QtQuick
import QtQuick.Layouts
import Voridez

// The faint hairline between the parts of a page or a card, across the whole width of its layout.
Rectangle {
    color: TextStyle.tertiary
    opacity: 0.4
    implicitHeight: 1
    Layout.fillWidth: true
}
