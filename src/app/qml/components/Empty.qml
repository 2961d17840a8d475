import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// What a list shows while it has nothing: a symbol, a title and a line on what to do.
Item {
    id: empty

    required property string title
    required property string detail
    required property string icon

    implicitWidth: column.implicitWidth + 100
    implicitHeight: column.implicitHeight + 100

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        width: Math.max(0, Math.min(implicitWidth, empty.width - 100))
        spacing: 14

        SymbolIcon {
            symbol: empty.icon
            size: 32
            color: Brand.accentTint
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: empty.title
            font.pixelSize: TextStyle.title3
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "emptyDetail"
            text: empty.detail
            font.pixelSize: TextStyle.callout
            color: TextStyle.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.maximumWidth: 390
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
