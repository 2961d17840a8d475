import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// An entry of a menu or of a drop-down's list: its title inset, washed with the accent colour under the
// pointer, ticked while checked, with its shortcut or submenu chevron at the end.
T.MenuItem {
    id: control

    // A screen reader's Press presses it as a click does.
    Accessible.onPressAction: ButtonPress.click(control)

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 4
    leftPadding: Brand.controlInset + (checkable ? 18 : 0)
    rightPadding: Brand.controlInset + (arrow && arrow.visible ? arrow.width + spacing : 0)
    spacing: 6
    icon.width: 16
    icon.height: 16
    icon.color: enabled ? TextStyle.text : TextStyle.disabled

    indicator: CheckMark {
        x: control.mirrored ? control.width - width - Brand.controlInset : Brand.controlInset
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.checked
        color: control.enabled ? Brand.accentTint : TextStyle.disabled
    }

    arrow: Chevron {
        x: control.mirrored ? Brand.controlInset : control.width - width - Brand.controlInset
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.subMenu
        rotation: control.mirrored ? 90 : -90
        color: TextStyle.secondary
    }

    contentItem: IconLabel {
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0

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
        implicitWidth: 200
        implicitHeight: Brand.controlHeight - 4
        radius: Brand.controlRadius - 2
        color: control.down ? Brand.accentPressed : control.highlighted ? Brand.accentWash : "transparent"
    }
}
