pragma Singleton
import QtQuick

// The fixed colours of the application and the measures of its controls. `canvas` and `surface` are the
// desktop's window and field backgrounds and follow light and dark, as do the outlines and washes drawn from
// the text colour; the brand colours stay the same in both.
QtObject {
    readonly property color accent: Qt.rgba(0.72, 0.30, 0.16, 1)
    readonly property color ink: Qt.rgba(0.12, 0.17, 0.20, 1)
    readonly property color canvas: palette.window
    readonly property color green: Qt.rgba(0.17, 0.42, 0.35, 1)
    // The two further colours of portraits and headline tiles.
    readonly property color blue: Qt.rgba(0.25, 0.4, 0.65, 1)
    readonly property color purple: Qt.rgba(0.5, 0.35, 0.58, 1)
    // Recording in progress, destructive actions, and problems to look at.
    readonly property color red: Qt.rgba(0.9, 0.22, 0.2, 1)
    readonly property color orange: Qt.rgba(0.9, 0.5, 0.05, 1)
    // The desktop shows a dark appearance: its window background is darker than mid-grey.
    readonly property bool dark: palette.window.hslLightness < 0.5

    // Text and symbols on a fill of the accent colour.
    readonly property color accentText: "white"
    // The accent colour faded for a control that is on but disabled: still plainly on, plainly inactive.
    readonly property color accentDisabled: Qt.rgba(accent.r, accent.g, accent.b, 0.45)
    // The accent colour washed over an entry under the pointer or a checked bar button, and while pressed.
    readonly property color accentWash: Qt.rgba(accent.r, accent.g, accent.b, 0.12)
    readonly property color accentPressed: Qt.rgba(accent.r, accent.g, accent.b, 0.22)
    // The outline of a chosen option.
    readonly property color accentLine: Qt.rgba(accent.r, accent.g, accent.b, 0.65)
    // The ring of the control that has the keyboard.
    readonly property color focusRing: accent

    // The fill of fields, bordered buttons, cards and popups.
    readonly property color surface: palette.base
    // A control's fill while pressed or under the pointer, and while disabled.
    readonly property color pressedSurface: Qt.tint(surface, ink8)
    readonly property color hoverSurface: Qt.tint(surface, ink4)
    readonly property color disabledSurface: Qt.tint(surface, ink4)
    // A switch's and a slider's track.
    readonly property color track: Qt.tint(surface, ink12)
    // The outline of controls and panels, and its stronger form under the pointer. A disabled control keeps
    // its outline.
    readonly property color line: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.2)
    readonly property color lineHover: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b,
                                               0.34)
    // What dims the window behind a modal sheet or dialog.
    readonly property color backdrop: Qt.rgba(0, 0, 0, 0.25)

    // Measures of the controls, in logical pixels: the regular, large and small heights, the corner radius,
    // the inset of text from the outline, the width of the keyboard's ring; and the corner radius of sheets.
    readonly property int controlHeight: 32
    readonly property int largeControlHeight: 38
    readonly property int smallControlHeight: 26
    readonly property int controlRadius: 7
    readonly property int controlInset: 9
    readonly property int focusWidth: 2
    readonly property int sheetRadius: 12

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

    readonly property color ink4: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.04)
    readonly property color ink8: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.08)
    readonly property color ink12: Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, 0.12)

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
}
