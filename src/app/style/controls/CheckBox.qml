import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// A check box: a rounded square, filled with the accent colour and ticked while checked, a bar while partly
// checked, a plain outline while not.
T.CheckBox {
    id: control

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
        color: marked ? (control.enabled ? Brand.accent : Brand.accentDisabled)
                      : control.enabled ? Brand.surface : Brand.disabledSurface
        border.width: control.visualFocus ? Brand.focusWidth : marked ? 0 : 1
        border.color: control.visualFocus ? Brand.focusRing : control.hovered ? Brand.lineHover : Brand.line

        CheckMark {
            anchors.centerIn: parent
            visible: control.checkState === Qt.Checked
            color: Brand.accentText
        }
        Rectangle {
            anchors.centerIn: parent
            visible: control.checkState === Qt.PartiallyChecked
            width: 9
            height: 2
            radius: 1
            color: Brand.accentText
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
}
