import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Brand

// A field of several lines, drawn as the one-line field is: inset text inside a rounded outline that turns
// to the accent colour while the field has the keyboard.
T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset,
                            placeholder.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    padding: Brand.controlInset - 1
    leftPadding: Brand.controlInset
    rightPadding: Brand.controlInset
    color: enabled ? TextStyle.text : TextStyle.disabled
    selectionColor: Brand.accent
    selectedTextColor: Brand.accentText
    placeholderTextColor: TextStyle.placeholder
    selectByMouse: true
    wrapMode: TextEdit.Wrap

    // Tab and Shift+Tab move on from the field as from any control, since no field of the application has a use
    // for a tab character; Ctrl+Tab and Ctrl+Shift+Tab, which leave a multi-line field on the desktops, do the
    // same. The template would type the tab.
    Keys.onPressed: event => {
        const tab = event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab
        event.accepted = tab && !(event.modifiers & (Qt.AltModifier | Qt.MetaModifier))
        if (!event.accepted)
            return
        const forward = event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)
        const next = control.nextItemInFocusChain(forward)
        if (next && next !== control)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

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
        wrapMode: Text.Wrap
        renderType: control.renderType
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: Brand.controlHeight * 2
        radius: Brand.controlRadius
        color: control.enabled ? Brand.surface : Brand.disabledSurface
        border.width: control.activeFocus ? Brand.focusWidth : 1
        border.color: control.activeFocus ? Brand.focusRing : control.hovered ? Brand.lineHover : Brand.line
    }
}
