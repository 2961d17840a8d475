import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// A thin rounded progress bar in the accent colour, or the tint given, on a faint track; a band that runs while
// indeterminate.
T.ProgressBar {
    id: control

    property color tint: Brand.accentTint

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        implicitWidth: 160
        implicitHeight: 6
        clip: true

        Rectangle {
            width: control.indeterminate ? parent.width / 3 : control.visualPosition * parent.width
            height: parent.height
            radius: height / 2
            color: control.enabled ? control.tint : Brand.faded(control.tint)

            NumberAnimation on x {
                running: control.indeterminate && control.visible
                from: -control.availableWidth / 3
                to: control.availableWidth
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 6
        y: (control.height - height) / 2
        height: 6
        radius: 3
        color: Brand.track
    }
}
