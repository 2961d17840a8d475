import QtQuick
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// A radio button: a circle with an accent ring and dot while chosen, a plain outline while not.
T.RadioButton {
    id: control

    // A screen reader's Press or Toggle flips it as a click does, with what a flip sets off.
    Accessible.onPressAction: ButtonPress.click(control)
    Accessible.onToggleAction: ButtonPress.click(control)

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 4
    spacing: 8

    indicator: Rectangle {
        implicitWidth: 18
        implicitHeight: 18
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: width / 2
        color: control.enabled ? Brand.surface : Brand.disabledSurface
        border.width: control.checked ? Brand.focusWidth : 1
        border.color: control.checked ? (control.enabled ? Brand.accentTint : Brand.accentDisabled) : Brand.markLine

        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            visible: control.checked
            color: control.enabled ? Brand.accentTint : Brand.accentDisabled
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: control.enabled ? TextStyle.text : TextStyle.disabled
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    // With a title, the ring goes round the mark and its title, inside the control's padding, as the desktops
    // ring a labelled option; without one, round the circle alone, on the ground beside it: as the circle's own
    // outline it would share the tint of a control that is on.
    FocusRing {
        parent: control.text ? control : control.indicator
        shown: control.visualFocus
        offset: control.text ? 0 : 2 + Brand.focusWidth
        itemRadius: control.text ? Brand.controlRadius : control.indicator.radius
    }
}
