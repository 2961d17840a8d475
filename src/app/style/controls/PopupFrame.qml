import QtQuick
import Voridez.Brand

// The rounded panel behind a drop-down's list, a menu and a tooltip.
Rectangle {
    implicitWidth: 160
    implicitHeight: Brand.controlHeight
    radius: Brand.controlRadius + 1
    color: Brand.surface
    border.width: 1
    border.color: Brand.line
}
