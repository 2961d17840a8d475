import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T
import Voridez.Brand

// A drop-down: the chosen entry inset in a bordered field with a chevron at its end, opening a rounded list
// whose entry under the pointer is washed with the accent colour and whose chosen entry is ticked.
T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 6
    spacing: 6
    leftPadding: control.mirrored ? indicatorWidth + Brand.controlInset : Brand.controlInset
    rightPadding: control.mirrored ? Brand.controlInset : indicatorWidth + Brand.controlInset

    readonly property real indicatorWidth: 18

    delegate: ItemDelegate {
        width: ListView.view.width
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole])
                               : modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        checked: control.currentIndex === index
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: Chevron {
        x: control.mirrored ? Brand.controlInset : control.width - width - Brand.controlInset
        y: control.topPadding + (control.availableHeight - height) / 2
        color: control.enabled ? TextStyle.secondary : TextStyle.disabled
    }

    contentItem: T.TextField {
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: control.enabled ? TextStyle.text : TextStyle.disabled
        selectionColor: Brand.accent
        selectedTextColor: Brand.accentText
        verticalAlignment: Text.AlignVCenter
        // The drop-down itself is what a screen reader meets; its text field is only its own when typing is
        // allowed, and then it carries the drop-down's name.
        Accessible.ignored: !control.editable
        Accessible.name: control.Accessible.name
    }

    background: Rectangle {
        implicitWidth: 140
        implicitHeight: Brand.controlHeight
        radius: Brand.controlRadius
        color: !control.enabled ? Brand.disabledSurface : control.down ? Brand.pressedSurface : Brand.surface
        border.width: 1
        border.color: control.hovered ? Brand.lineHover : Brand.line

        FocusRing {
            shown: control.visualFocus || control.activeFocus && control.editable
        }
    }

    popup: T.Popup {
        y: control.height + 4
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 6
        bottomMargin: 6
        padding: 4

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0

            T.ScrollBar.vertical: ScrollBar {}
        }

        background: PopupFrame {}
    }
}
