import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Brand

// A menu's title in the menu bar, washed with the accent colour while its menu is open or under the pointer.
T.MenuBarItem {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 4
    horizontalPadding: Brand.controlInset
    spacing: 6
    icon.width: 16
    icon.height: 16
    icon.color: enabled ? TextStyle.text : TextStyle.disabled

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        alignment: Qt.AlignLeft
        icon: control.icon
        text: control.text
        font: control.font
        color: control.enabled ? TextStyle.text : TextStyle.disabled
    }

    background: Rectangle {
        implicitHeight: Brand.controlHeight - 8
        radius: Brand.controlRadius - 2
        color: control.down || control.highlighted ? Brand.accentWash : "transparent"
    }
}
