import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// A bar of tool buttons on the window's colour, over a hairline.
T.ToolBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 4

    background: Rectangle {
        implicitHeight: Brand.controlHeight + 8
        color: Brand.canvas

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Brand.line
        }
    }
}
