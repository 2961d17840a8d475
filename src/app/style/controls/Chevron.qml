import QtQuick

// The downward chevron of a drop-down, drawn from two strokes so that no image is read for it.
Item {
    id: chevron

    property color color: "black"

    implicitWidth: 10
    implicitHeight: 6

    Rectangle {
        x: 0.6
        y: 0.2
        width: 6.4
        height: 1.6
        radius: 0.8
        rotation: 40
        transformOrigin: Item.Left
        antialiasing: true
        color: chevron.color
    }
    Rectangle {
        x: 5.0
        y: 4.3
        width: 6.4
        height: 1.6
        radius: 0.8
        rotation: -40
        transformOrigin: Item.Left
        antialiasing: true
        color: chevron.color
    }
}
