import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// A dialog: a rounded panel over a dimmed window, its title in the sheets' title size above its content and its
// buttons at the foot, with the sheets' margins. The application's dialogs lay themselves out with its own
// sheet frame; this keeps a dialog without one looking the same.
T.Dialog {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    padding: 28
    topPadding: title ? 18 : padding

    background: Rectangle {
        radius: Brand.sheetRadius
        color: Brand.sheet
        border.width: 1
        border.color: Brand.line
    }

    header: Text {
        text: control.title
        visible: control.title
        elide: Text.ElideRight
        font.pixelSize: TextStyle.title2
        font.weight: Font.DemiBold
        color: TextStyle.text
        padding: 28
        bottomPadding: 0
    }

    footer: DialogButtonBox {
        visible: count > 0
    }

    T.Overlay.modal: Rectangle {
        color: Brand.backdrop
    }
    T.Overlay.modeless: Rectangle {
        color: "transparent"
    }
}
