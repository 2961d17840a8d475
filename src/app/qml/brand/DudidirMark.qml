import QtQuick
import Voridez

// The logo at `size` by `size`, in the variant for the desktop's light or dark appearance. Without its image
// the square stays empty.
Item {
    id: mark

    required property real size

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "ORV Voridez"

    Image {
        anchors.fill: parent
        source: Brand.dark ? BrandImages.dark : BrandImages.light
        sourceSize: Qt.size(mark.size * 2, mark.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        visible: source != ""
    }
}
