import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// The application's button. Its `role` in the view decides its look, so that a view shows one filled button:
// - "primary": the one action the view leads to, filled with the accent colour (red when destructive);
// - "tinted": a chosen option (a checked chip) or an action for staff only, its title and outline in the
//   accent colour over an accent wash; a checked button is tinted whatever its role;
// - "secondary" (the default): bordered, its title on the field colour inside a rounded outline.
// Destructive, its title is red, or its fill when primary. Disabled, it keeps its outline and dims its title
// only as far as it stays readable. Flat, it has no outline until pressed. Its `size` is "regular" or "large"
// (the one form or page action that stands on its own), the two heights of every button.
T.Button {
    id: control

    // A screen reader's Press presses it as a click does.
    Accessible.onPressAction: ButtonPress.click(control)

    // An action that removes or ends something.
    property bool destructive: false
    // `highlighted`, the templates' own mark of the prominent button, makes it the primary one.
    property string role: highlighted ? "primary" : "secondary"
    property string size: "regular"

    // The fill of a primary button, and the colour of a destructive or chosen button's title.
    readonly property color tint: destructive ? Brand.red : Brand.accent
    readonly property color titleTint: destructive ? Brand.redTint : Brand.accentTint
    readonly property bool filled: role === "primary" && !checked && enabled
    readonly property bool chosen: role === "tinted" || checked
    readonly property color foreground: !enabled ? TextStyle.disabled
                                                 : filled ? Brand.accentText
                                                          : destructive || chosen ? titleTint : TextStyle.text

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 6
    horizontalPadding: Brand.controlInset + 3
    spacing: 6
    font.weight: role === "primary" ? Font.DemiBold : Font.Normal
    icon.width: Math.round(font.pixelSize * 1.15)
    icon.height: Math.round(font.pixelSize * 1.15)
    icon.color: foreground

    contentItem: ButtonLabel {
        button: control
        color: control.foreground
    }

    background: Rectangle {
        implicitWidth: Brand.controlHeight
        implicitHeight: control.size === "large" ? Brand.largeControlHeight : Brand.controlHeight
        radius: Brand.controlRadius
        visible: !control.flat || control.down || control.chosen || control.role === "primary"
        color: control.filled
               ? (control.down ? Qt.darker(control.tint, 1.15) : control.hovered ? Qt.lighter(control.tint, 1.08)
                                                                                 : control.tint)
               : !control.enabled ? Brand.disabledSurface
                                  : control.chosen ? (control.down ? Brand.accentPressed : Brand.accentWash)
                                                   : control.down ? Brand.pressedSurface : Brand.surface
        border.width: control.filled ? 0 : 1
        border.color: control.chosen && control.enabled ? Brand.accentLine
                                                        : control.hovered ? Brand.lineHover : Brand.line
    }

    // Outside the button, apart from its fill: a ring drawn on a primary button's fill would barely show.
    FocusRing {
        shown: control.visualFocus
        itemRadius: Brand.controlRadius
    }
}
