import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// The prominent button of a form, in the large size: its title in semibold, or a small spinner while the
// store works.
Button {
    id: submit

    required property string title
    property bool busy: false

    role: "primary"
    size: "large"
    text: busy ? "" : title
    font.pixelSize: TextStyle.title3
    Layout.fillWidth: true
    Accessible.name: title

    BusyIndicator {
        anchors.centerIn: parent
        visible: submit.busy
        running: submit.busy
        width: 18
        height: 18
    }
}
