import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// A framed list or panel, drawn as a field is: the fields' fill inside a rounded outline.
T.Frame {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: Brand.controlInset

    background: Rectangle {
        radius: Brand.controlRadius
        color: Brand.surface
        border.width: 1
        border.color: Brand.line
    }
}
