import QtQuick
import QtQuick.Controls
import Voridez

// A short label in a capsule of its own colour: the room state of a person, the access to a production, …
Item {
    id: badge

    required property string text
    required property color color

    implicitWidth: label.implicitWidth + 18
    implicitHeight: label.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Brand.badgeWash(badge.color)
    }

    Label {
        id: label

        anchors.centerIn: parent
        text: badge.text
        color: badge.color
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
