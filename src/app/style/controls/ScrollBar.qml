import QtQuick
import QtQuick.Templates as T
import Voridez.Brand

// A slim rounded scroll bar that shows while its view moves or the pointer is over it, or always when asked to;
// never while its view has nothing to scroll: a full-length bar would say there is more than is shown.
T.ScrollBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    hoverEnabled: true
    padding: 2
    visible: control.policy !== T.ScrollBar.AlwaysOff
    minimumSize: orientation === Qt.Horizontal ? height / width : width / height

    contentItem: Rectangle {
        implicitWidth: control.interactive ? 7 : 4
        implicitHeight: control.interactive ? 7 : 4
        radius: width / 2
        color: control.pressed ? TextStyle.secondary : TextStyle.tertiary
        opacity: 0

        states: State {
            name: "active"
            when: (control.policy === T.ScrollBar.AlwaysOn || control.active) && control.size < 1.0
            PropertyChanges { control.contentItem.opacity: 1 }
        }

        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: control.contentItem; duration: 200; property: "opacity"; to: 0.0 }
            }
        }
    }
}
