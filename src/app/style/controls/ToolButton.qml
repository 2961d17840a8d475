import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// A borderless button for a symbol or a short title in a bar: a rounded field appears under it while the
// pointer is over it, while pressed and while checked.
T.ToolButton {
    id: control

    // A screen reader's Press presses it as a click does.
    Accessible.onPressAction: ButtonPress.click(control)

    readonly property color foreground: !enabled ? TextStyle.disabled
                                                 : checked || highlighted ? Brand.accentTint : TextStyle.text

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 6
    spacing: 6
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
        color: control.down ? Brand.pressedSurface
                            : control.checked ? Brand.accentWash
                                              : control.hovered && control.enabled ? Brand.hoverSurface : "transparent"
    }

    FocusRing {
        shown: control.visualFocus
        itemRadius: Brand.controlRadius
    }
}
