import QtQuick
import QtQuick.Controls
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

    // The initials' ground: a soft gradient in the portrait's rounded square, from the deeper end at the top
    // left to the paler one.
    Image {
        anchors.fill: parent
        visible: !portrait.hasPhoto
        source: portrait.hasPhoto ? ""
                                  : PortraitLogic.ground(Brand.portraitDeep(portrait.tint),
                                                         Brand.portraitPale(portrait.tint))
        sourceSize: Qt.size(portrait.size * 2, portrait.size * 2)
        smooth: true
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
