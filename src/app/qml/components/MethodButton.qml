import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// A full-width sign-in method: an icon (a brand image, else a symbol) and a title, 44 points high, on a
// rounded outline that turns to the accent colour while selected.
Button {
    id: method

    property string symbol: ""
    property url image: ""
    property bool selected: false

    implicitHeight: 44
    Layout.fillWidth: true
    hoverEnabled: true
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 10

        Item { Layout.fillWidth: true }
        Image {
            visible: method.image != ""
            source: method.image
            sourceSize: Qt.size(38, 38)
            Layout.preferredWidth: 19
            Layout.preferredHeight: 19
            fillMode: Image.PreserveAspectFit
        }
        SymbolIcon {
            visible: method.image == "" && method.symbol !== ""
            symbol: method.symbol
            size: 16
            color: label.color
        }
        Text {
            id: label

            text: method.text
            font.pixelSize: 13
            font.weight: Font.Medium
            color: method.selected ? Brand.accent : method.palette.buttonText
            opacity: method.enabled ? 1 : 0.45
        }
        Item { Layout.fillWidth: true }
    }

    background: Rectangle {
        radius: 8
        border.width: 1
        color: method.selected ? Qt.rgba(Brand.accent.r, Brand.accent.g, Brand.accent.b, 0.07)
                               : method.down ? Qt.darker(method.palette.button, 1.06) : method.palette.base
        border.color: method.selected ? Qt.rgba(Brand.accent.r, Brand.accent.g, Brand.accent.b, 0.65)
                                      : Qt.rgba(method.palette.buttonText.r, method.palette.buttonText.g,
                                                method.palette.buttonText.b, 0.18)
    }
}
