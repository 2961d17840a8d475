import QtQuick

// The tick of a checked box or menu entry, drawn from two strokes so that no image is read for it.
Item {
    id: mark

    property color color: "white"

    implicitWidth: 10
    implicitHeight: 8

    Rectangle {
        x: 0.5
        y: 3.6
        width: 4.6
        height: 1.8
        radius: 0.9
        rotation: 45
        transformOrigin: Item.Left
        antialiasing: true
        color: mark.color
    }
    Rectangle {
        x: 2.9
        y: 7.0
        width: 9.4
        height: 1.8
        radius: 0.9
        rotation: -50
        transformOrigin: Item.Left
        antialiasing: true
        color: mark.color
    }
}
