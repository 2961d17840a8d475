import QtQuick

// The ring of the control that has the keyboard, the one every control draws: an outline of `Brand.focusWidth`
// in the accent's tint, `offset` pixels outside the item it is placed in (inside it when negative), following
// that item's corners. Outside, as the desktops draw it, the ring lies on what surrounds the control and stands
// apart from the control's own fill and outline whatever its state; inside, for rows of a list that clips,
// it lies on the row's own ground. Place it as a child of the item to ring and set `shown`, usually to the
// control's `visualFocus`.
Rectangle {
    // Whether the ring is drawn.
    property bool shown: false
    // How far outside the ringed item the ring's outer edge stands; negative draws it inside.
    property real offset: 2 + Brand.focusWidth
    // The corner radius of the ringed item, which the ring follows.
    property real itemRadius: parent && parent.radius !== undefined ? parent.radius : 0

    anchors.fill: parent
    anchors.margins: -offset
    visible: shown
    z: 1
    radius: Math.max(0, itemRadius + offset)
    color: "transparent"
    border.width: Brand.focusWidth
    border.color: Brand.focusRing
}
