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
    // The desktop shows a dark appearance: its window background is darker than mid-grey.
    readonly property bool dark: palette.window.hslLightness < 0.5

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
}
