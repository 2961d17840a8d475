import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// An entry of a list, such as a drop-down's: its title inset, washed with the accent colour under the
// pointer or the keyboard, in the accent colour while it is the chosen one.
T.ItemDelegate {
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
    horizontalPadding: Brand.controlInset
    spacing: 6
    icon.width: 16
    icon.height: 16
    icon.color: enabled ? TextStyle.text : TextStyle.disabled

    contentItem: IconLabel {
        spacing: control.spacing
        mirrored: control.mirrored
        display: control.display
        alignment: control.display === IconLabel.IconOnly || control.display === IconLabel.TextUnderIcon
                   ? Qt.AlignCenter : Qt.AlignLeft
        icon: control.icon
        text: control.text
        font: control.font
        color: !control.enabled ? TextStyle.disabled : control.checked ? Brand.accentTint : TextStyle.text
    }

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: Brand.controlHeight - 4
        radius: Brand.controlRadius - 2
        color: control.down ? Brand.accentPressed : control.highlighted || control.hovered ? Brand.accentWash
                                                                                          : "transparent"

        // Inside the entry, on its own ground: the list it lies in clips what passes its edges.
        FocusRing {
            shown: control.visualFocus
            offset: -1
        }
    }
}
