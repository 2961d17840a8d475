import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// A popup on the application's rounded panel.
T.Popup {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 12

    background: PopupFrame {}

    T.Overlay.modal: Rectangle {
        color: Brand.backdrop
    }
    T.Overlay.modeless: Rectangle {
        color: "transparent"
    }
}
