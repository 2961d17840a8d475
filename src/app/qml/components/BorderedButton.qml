import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Voridez

// A button in the bordered style: a rounded outline around an optional symbol and the title. Prominent, it
// is filled with the accent colour instead, for the one action a view leads to.
Button {
    id: button

    property bool prominent: false
    // The fill of a prominent button.
    property color tint: Brand.accent
    property string symbol: ""
    property int pixelSize: TextStyle.body
    property int weight: prominent ? Font.DemiBold : Font.Normal

    hoverEnabled: true
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    Accessible.name: text

    readonly property color foreground: prominent ? "white" : palette.buttonText

    contentItem: RowLayout {
        spacing: 6
        opacity: button.enabled ? 1 : 0.45

        Item { Layout.fillWidth: true }
        SymbolIcon {
            visible: button.symbol !== ""
            symbol: button.symbol
            size: Math.round(button.pixelSize * 1.15)
            color: button.foreground
        }
        Label {
            text: button.text
            font.pixelSize: button.pixelSize
            font.weight: button.weight
            color: button.foreground
        }
        Item { Layout.fillWidth: true }
    }

    background: Rectangle {
        implicitHeight: 28
        radius: 6
        opacity: button.enabled ? 1 : 0.55
        color: button.prominent
               ? (button.down ? Qt.darker(button.tint, 1.15) : button.hovered ? Qt.lighter(button.tint, 1.08) : button.tint)
               : (button.down ? Qt.darker(button.palette.button, 1.08) : button.palette.base)
        border.width: button.prominent ? 0 : 1
        border.color: Qt.rgba(button.palette.buttonText.r, button.palette.buttonText.g, button.palette.buttonText.b,
                              button.hovered ? 0.3 : 0.18)
    }
}
