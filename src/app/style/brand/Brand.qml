pragma Singleton
import QtQuick
// BrandTokens, the C++ side of this module, is seen through the module's import; TextStyle reads the quieter
// text colours from here, so that Brand never needs TextStyle.
import Voridez.Brand

// The fixed colours of the application and the measures of its controls. `canvas` and `surface` are the
// desktop's window and field backgrounds and follow light and dark, as do the outlines and washes drawn from
// the text colour; the brand colours stay the same in both.
QtObject {
    readonly property color accent: BrandTokens.accent
    readonly property color ink: BrandTokens.ink
    readonly property color canvas: palette.window
    readonly property color green: BrandTokens.green
    // The two further colours of portraits and headline tiles.
    readonly property color blue: BrandTokens.blue
    readonly property color purple: BrandTokens.purple
    // Recording in progress, destructive actions, and problems to look at (a dark amber).
    readonly property color red: BrandTokens.red
    readonly property color orange: BrandTokens.amber
    // The sidebar's ground: the window's colour, a shade darker.
    readonly property color sidebar: Qt.darker(canvas, BrandTokens.sidebarShade)
    // The desktop shows a dark appearance: its window background is darker than mid-grey.
    readonly property bool dark: palette.window.hslLightness < 0.5

    // Text and symbols on a fill of the accent colour.
    readonly property color accentText: BrandTokens.accentText
    // The accent colour faded for a control that is on but disabled: still plainly on, plainly inactive.
    readonly property color accentDisabled: Qt.rgba(accent.r, accent.g, accent.b, 0.45)
    // The accent colour washed over an entry under the pointer or a checked bar button, and while pressed.
    readonly property color accentWash: wash(accent)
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
        case "secondary": return secondaryText
        default: return accent
        }
    }

    // A colour washed thinly over the background: behind a chosen option or the current sidebar entry.
    function wash(colour) {
        return Qt.rgba(colour.r, colour.g, colour.b, BrandTokens.washAlpha)
    }
    // The capsule behind a badge's text of this colour.
    function badgeWash(colour) {
        return Qt.rgba(colour.r, colour.g, colour.b, BrandTokens.badgeWashAlpha)
    }

    // The window's text colour at the token's strengths: secondary, tertiary, disabled and placeholder text
    // (TextStyle names them for the screens).
    readonly property color secondaryText: inkAt(BrandTokens.secondaryTextAlpha)
    readonly property color tertiaryText: inkAt(BrandTokens.tertiaryTextAlpha)
    readonly property color disabledText: inkAt(BrandTokens.disabledTextAlpha)
    readonly property color placeholderText: inkAt(BrandTokens.placeholderTextAlpha)
    function inkAt(alpha) {
        return Qt.rgba(palette.windowText.r, palette.windowText.g, palette.windowText.b, alpha)
    }

    readonly property color ink4: inkAt(0.04)
    readonly property color ink8: inkAt(0.08)
    readonly property color ink12: inkAt(0.12)

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
}
