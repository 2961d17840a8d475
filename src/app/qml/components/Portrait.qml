import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Voridez

// A person's photo, or their initials on a soft gradient of a colour chosen by the initials, in a square of
// `size` with rounded corners. `photoData` is the photo as the store hands it over (Base64 text, or null);
// bytes that are no picture show the initials, as no photo does.
Item {
    id: portrait

    required property var photoData
    required property string initials
    required property string name
    required property real size

    readonly property color tint: Brand.tone(PortraitLogic.color(initials))
    readonly property url photo: PortraitLogic.source(photoData)
    readonly property bool hasPhoto: photo.toString() !== ""
    readonly property real radius: size * 0.3

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Image {
        objectName: portrait.hasPhoto ? "portraitPhoto" : ""
        anchors.fill: parent
        visible: portrait.hasPhoto
        source: portrait.photo
        sourceSize: Qt.size(portrait.size * 2, portrait.size * 2)
        smooth: true
    }

    Shape {
        anchors.fill: parent
        visible: !portrait.hasPhoto

        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: portrait.width
                y2: portrait.height
                GradientStop {
                    position: 0
                    color: Brand.portraitDeep(portrait.tint)
                }
                GradientStop {
                    position: 1
                    color: Brand.portraitPale(portrait.tint)
                }
            }
            startX: portrait.radius
            startY: 0
            PathLine { x: portrait.width - portrait.radius; y: 0 }
            PathArc { x: portrait.width; y: portrait.radius; radiusX: portrait.radius; radiusY: portrait.radius }
            PathLine { x: portrait.width; y: portrait.height - portrait.radius }
            PathArc { x: portrait.width - portrait.radius; y: portrait.height; radiusX: portrait.radius; radiusY: portrait.radius }
            PathLine { x: portrait.radius; y: portrait.height }
            PathArc { x: 0; y: portrait.height - portrait.radius; radiusX: portrait.radius; radiusY: portrait.radius }
            PathLine { x: 0; y: portrait.radius }
            PathArc { x: portrait.radius; y: 0; radiusX: portrait.radius; radiusY: portrait.radius }
        }
    }

    Label {
        anchors.fill: parent
        visible: !portrait.hasPhoto
        text: portrait.initials
        color: portrait.tint
        font.pixelSize: Math.max(1, portrait.size * 0.3)
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Rectangle {
        anchors.fill: parent
        radius: portrait.radius
        color: "transparent"
        border.width: 1
        border.color: Brand.portraitEdge(portrait.tint)
    }
}
