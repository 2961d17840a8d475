import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Brand

// A one-line field: the text inset from a rounded outline, which turns to the accent colour while the field
// has the keyboard. Disabled, the outline stays and the text dims only as far as it stays readable.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: 6
    leftPadding: Brand.controlInset
    rightPadding: Brand.controlInset
    color: enabled ? TextStyle.text : TextStyle.disabled
    selectionColor: Brand.accent
    selectedTextColor: Brand.accentText
    placeholderTextColor: TextStyle.placeholder
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true

    PlaceholderText {
        id: placeholder

        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
                 && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: control.renderType
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: Brand.controlHeight
        radius: Brand.controlRadius
        color: control.enabled ? Brand.surface : Brand.disabledSurface
        border.width: control.activeFocus ? Brand.focusWidth : 1
        border.color: control.activeFocus ? Brand.focusRing : control.hovered ? Brand.lineHover : Brand.line
    }
}
