import QtQuick
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// An on/off switch: a rounded track, filled with the accent's tint while on, and a round knob that stands at
// the on end then; off, the track and the knob are outlined and the knob stands at the start. Disabled, the
// tint fades and the knob keeps standing out from the track, so that on still reads as on.
T.Switch {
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
        implicitWidth: 34
        implicitHeight: 20
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? (control.enabled ? Brand.accentTint : Brand.accentDisabled)
                               : control.enabled ? Brand.track : Brand.disabledSurface
        border.width: control.checked ? 0 : 1
        border.color: Brand.markLine

        Rectangle {
            x: Math.max(2, Math.min(parent.width - width - 2,
                                    control.visualPosition * parent.width - width / 2))
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 8
            color: Brand.surface
            border.width: control.checked ? 0 : 1
            border.color: Brand.markLine

            Behavior on x {
                enabled: !control.down
                SmoothedAnimation { velocity: 200 }
            }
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
    // ring a labelled option; without one, round the track alone, on the ground beside it: as the track's own
    // outline it would share the tint of a control that is on.
    FocusRing {
        parent: control.text ? control : control.indicator
        shown: control.visualFocus
        offset: control.text ? 0 : 2 + Brand.focusWidth
        itemRadius: control.text ? Brand.controlRadius : control.indicator.radius
    }
}
