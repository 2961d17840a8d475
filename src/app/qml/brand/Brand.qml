pragma Singleton
import QtQuick
import Voridez

// The fixed colours of the application. `canvas` is the desktop's window background and follows light and
// dark; the others stay the same in both.
QtObject {
    readonly property color accent: Qt.rgba(0.72, 0.30, 0.16, 1)
    readonly property color ink: Qt.rgba(0.12, 0.17, 0.20, 1)
    readonly property color canvas: palette.window
    readonly property color green: Qt.rgba(0.17, 0.42, 0.35, 1)
    // The two further colours of portraits and headline tiles.
    readonly property color blue: Qt.rgba(0.25, 0.4, 0.65, 1)
    readonly property color purple: Qt.rgba(0.5, 0.35, 0.58, 1)
    // Recording in progress, and problems to look at.
    readonly property color red: Qt.rgba(0.9, 0.22, 0.2, 1)
    readonly property color orange: Qt.rgba(0.9, 0.5, 0.05, 1)
    // The desktop shows a dark appearance: its window background is darker than mid-grey.
    readonly property bool dark: palette.window.hslLightness < 0.5

    // The colour of a Tone name that the screens' logic chose: "accent", "green", "blue", "purple" or
    // "secondary".
    function tone(name) {
        switch (name) {
        case "green": return green
        case "blue": return blue
        case "purple": return purple
        case "orange": return orange
        case "secondary": return TextStyle.secondary
        default: return accent
        }
    }

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
}
