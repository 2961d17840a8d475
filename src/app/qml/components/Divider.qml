import QtQuick
import QtQuick.Layouts
import Voridez

// The faint hairline between the parts of a page or a card, across the whole width of its layout. It takes one
// logical pixel of its layout and draws one device pixel (as many whole ones as the scale has from 200 %) in
// the middle of it: at 125 % or 150 % a line one logical pixel thick would cover one row of device pixels or
// two, by where it falls, and a line on the edge between two rows could still cover both.
Item {
    implicitHeight: 1
    Layout.fillWidth: true

    Rectangle {
        readonly property real thickness: Math.max(1, Math.floor(Screen.devicePixelRatio)) / Screen.devicePixelRatio

        width: parent.width
        height: thickness
        y: (parent.height - thickness) / 2
        color: TextStyle.tertiary
        opacity: 0.4
    }
}
