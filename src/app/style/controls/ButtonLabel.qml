import QtQuick
import QtQuick.Controls.impl
import QtQuick.Templates as T

// The content of a button: its icon beside its title, centred. The title is shown as written: an ampersand
// is part of it ("Stop & save"), not the mark of a keyboard mnemonic.
Item {
    id: label

    required property T.AbstractButton button
    property color color: "black"

    readonly property bool showsIcon: button.icon.source != "" && button.display !== T.AbstractButton.TextOnly
    readonly property bool showsText: button.text !== "" && button.display !== T.AbstractButton.IconOnly

    implicitWidth: (showsIcon ? icon.width : 0) + (showsText ? title.implicitWidth : 0)
                   + (showsIcon && showsText ? button.spacing : 0)
    // The icon's drawn height, not its image's: the image is rendered at twice the size for sharpness, and
    // would otherwise make a button with an icon taller than one without.
    implicitHeight: Math.max(icon.visible ? icon.height : 0, title.visible ? title.implicitHeight : 0)

    Row {
        id: row

        anchors.centerIn: parent
        spacing: label.showsIcon && label.showsText ? label.button.spacing : 0
        layoutDirection: label.button.mirrored ? Qt.RightToLeft : Qt.LeftToRight

        IconImage {
            id: icon

            anchors.verticalCenter: parent.verticalCenter
            visible: label.showsIcon
            source: label.button.icon.source
            sourceSize: Qt.size(label.button.icon.width * 2, label.button.icon.height * 2)
            width: label.button.icon.width
            height: label.button.icon.height
            color: label.button.icon.color
            fillMode: Image.PreserveAspectFit
        }
        Text {
            id: title

            anchors.verticalCenter: parent.verticalCenter
            visible: label.showsText
            text: label.button.text
            font: label.button.font
            color: label.color
            elide: Text.ElideRight
            width: Math.min(implicitWidth, label.width - (icon.visible ? icon.width + row.spacing : 0))
        }
    }
}
