import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Brand

// The application's button. Bordered by default: the title (and its icon) on the field colour inside a
// rounded outline. Highlighted, it is the prominent button a view leads to, filled with the accent colour;
// checked, it is a chosen option, its title and outline in the accent colour over an accent wash;
// destructive, its title is red, or its fill while it is also highlighted. Disabled, it keeps its outline and
// dims its title only as far as it stays readable. Flat, it has no outline until pressed.
T.Button {
    id: control

    // An action that removes or ends something.
    property bool destructive: false

    readonly property color tint: destructive ? Brand.red : Brand.accent
    readonly property bool filled: highlighted && enabled
    readonly property bool chosen: checked && !highlighted
    readonly property color foreground: !enabled ? TextStyle.disabled
                                                 : filled ? Brand.accentText
                                                          : destructive || chosen ? tint : TextStyle.text

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 6
    horizontalPadding: Brand.controlInset + 3
    spacing: 6
    font.weight: highlighted ? Font.DemiBold : Font.Normal
    icon.width: Math.round(font.pixelSize * 1.15)
    icon.height: Math.round(font.pixelSize * 1.15)
    icon.color: foreground

    contentItem: ButtonLabel {
        button: control
        color: control.foreground
    }

    background: Rectangle {
        implicitWidth: Brand.controlHeight
        implicitHeight: Brand.controlHeight
        radius: Brand.controlRadius
        visible: !control.flat || control.down || control.checked || control.highlighted || control.visualFocus
        color: control.filled
               ? (control.down ? Qt.darker(control.tint, 1.15) : control.hovered ? Qt.lighter(control.tint, 1.08)
                                                                                 : control.tint)
               : !control.enabled ? Brand.disabledSurface
                                  : control.chosen ? (control.down ? Brand.accentPressed : Brand.accentWash)
                                                   : control.down ? Brand.pressedSurface : Brand.surface
        border.width: control.visualFocus ? Brand.focusWidth : control.filled ? 0 : 1
        border.color: control.visualFocus ? (control.filled ? Qt.darker(control.tint, 1.3) : Brand.focusRing)
                                          : control.chosen && control.enabled ? Brand.accentLine
                                                                              : control.hovered ? Brand.lineHover
                                                                                                : Brand.line
    }
}
