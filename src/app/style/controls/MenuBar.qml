import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// The window's menu bar: its menus' titles in a row on the window's colour, over a hairline.
T.MenuBar {
    id: control

    // Whether the titles underline their access keys; the window shows them while Alt is held.
    property bool mnemonicsShown: false

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    padding: 2
    leftPadding: 6

    delegate: MenuBarItem {}

    contentItem: Row {
        spacing: control.spacing

        Repeater {
            model: control.contentModel
        }
    }

    background: Rectangle {
        implicitHeight: Brand.controlHeight - 4
        color: Brand.canvas

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Brand.line
        }
    }
}
