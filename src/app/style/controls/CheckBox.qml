import QtQuick
import QtQuick.Templates as T
import Voridez.Style
import Voridez.Brand

// A check box: a rounded square, filled with the accent's tint and ticked while checked, a bar while partly
// checked, a plain outline while not. The tick and the bar take the fields' colour, which stands out from
// the tint in both appearances.
T.CheckBox {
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
        readonly property bool marked: control.checkState !== Qt.Unchecked

        implicitWidth: 18
        implicitHeight: 18
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 5
        color: marked ? (control.enabled ? Brand.accentTint : Brand.accentDisabled)
                      : control.enabled ? Brand.surface : Brand.disabledSurface
        border.width: marked ? 0 : 1
        border.color: Brand.markLine

        CheckMark {
            anchors.centerIn: parent
            visible: control.checkState === Qt.Checked
            color: Brand.surface
        }
        Rectangle {
            anchors.centerIn: parent
            visible: control.checkState === Qt.PartiallyChecked
            width: 9
            height: 2
            radius: 1
            color: Brand.surface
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
    // ring a labelled option; without one, round the box alone, on the ground beside it: as the box's own
    // outline it would share the tint of a control that is on.
    FocusRing {
        parent: control.text ? control : control.indicator
        shown: control.visualFocus
        offset: control.text ? 0 : 2 + Brand.focusWidth
        itemRadius: control.text ? Brand.controlRadius : control.indicator.radius
    }
}
