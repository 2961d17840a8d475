pragma Singleton
import QtQuick
// BrandTokens, the C++ side of this module, is seen through the module's import; TextStyle reads the quieter
// text colours from here, so that Brand never needs TextStyle.
import Voridez.Brand

// The colours of the application and the measures of its controls. `canvas` and `surface` are the desktop's
// window and field backgrounds and follow light and dark, as do the outlines drawn from the text colour. The
// brand's fills (`accent`, `red`, `ink`) stay the same in both appearances; where a
// hue is text or a thin mark, its tint for the desktop's appearance (`accentTint`, …) is drawn instead, so that
// it stays readable on a dark window. Every colour here comes from BrandTokens.
QtObject {
    // The desktop's appearance, told by its window colour: BrandTokens.Light or BrandTokens.Dark.
    readonly property int appearance: BrandTokens.appearanceFor(palette.window)
    readonly property bool dark: appearance === BrandTokens.Dark

    // The fixed fills.
    readonly property color accent: BrandTokens.accent
    readonly property color ink: BrandTokens.ink
    readonly property color red: BrandTokens.red
    // Text and symbols on a fill of the accent colour, red or ink.
    readonly property color accentText: BrandTokens.accentText

    // The hues as text and marks: links, the current sidebar page, badges, figures, confirmations, warnings
    // (orange), failures and destructive titles (red), accent symbols.
    readonly property color accentTint: BrandTokens.textTint(BrandTokens.Accent, appearance)
    readonly property color greenTint: BrandTokens.textTint(BrandTokens.Green, appearance)
    readonly property color blueTint: BrandTokens.textTint(BrandTokens.Blue, appearance)
    readonly property color purpleTint: BrandTokens.textTint(BrandTokens.Purple, appearance)
    readonly property color redTint: BrandTokens.textTint(BrandTokens.Red, appearance)
    readonly property color orangeTint: BrandTokens.textTint(BrandTokens.Amber, appearance)

    readonly property color canvas: palette.window
    // The sidebar's ground: a shade apart from the window's colour.
    readonly property color sidebar: BrandTokens.sidebarOf(canvas)

    // A control that is on draws its mark (a switch's track, a check box, a slider's played part) in the
    // accent's tint, and what lies on that mark (a knob, a check) in the fields' colour, `surface`. On but
    // disabled, the tint faded: plainly inactive, still plainly on.
    readonly property color accentDisabled: faded(accentTint)
    // The accent washed over an entry under the pointer, a checked bar button or a chosen option, and while
    // pressed; the text on them is the accent's tint.
    readonly property color accentWash: wash(accentTint)
    readonly property color accentPressed: BrandTokens.washOf(accentTint, BrandTokens.PressedWash)
    // The outline of a chosen option.
    readonly property color accentLine: BrandTokens.washOf(accentTint, BrandTokens.ChosenOutline)
    // The ring of the control that has the keyboard.
    readonly property color focusRing: accentTint

    // The fill of fields, bordered buttons, cards and popups.
    readonly property color surface: palette.base
    // A control's fill while pressed or under the pointer, and while disabled.
    readonly property color pressedSurface: BrandTokens.shade(surface, palette.windowText, BrandTokens.PressedShade)
    readonly property color hoverSurface: BrandTokens.shade(surface, palette.windowText, BrandTokens.HoverShade)
    readonly property color disabledSurface: hoverSurface
    // A switch's and a slider's track.
    readonly property color track: BrandTokens.shade(surface, palette.windowText, BrandTokens.TrackShade)
    // The outline of controls and panels, and its stronger form under the pointer. A disabled control keeps
    // its outline.
    readonly property color line: BrandTokens.quietText(palette.windowText, BrandTokens.Line)
    readonly property color lineHover: BrandTokens.quietText(palette.windowText, BrandTokens.LineHover)
    // The outline of a mark that shows a control's state while it is off or empty: an empty check box or
    // radio button, a switch that is off, a slider's handle.
    readonly property color markLine: BrandTokens.quietText(palette.windowText, BrandTokens.MarkLine)
    // The ground of sheets and dialogs.
    readonly property color sheet: BrandTokens.sheetOf(canvas, palette.windowText)
    // What dims the window behind a modal sheet or dialog.
    readonly property color backdrop: BrandTokens.backdropOf(appearance)

    // Measures of the controls, in logical pixels: the regular, large and small heights, the corner radius,
    // the inset of text from the outline, the width of the keyboard's ring; and the corner radius of sheets.
    readonly property int controlHeight: 32
    readonly property int largeControlHeight: 38
    readonly property int smallControlHeight: 26
    readonly property int controlRadius: 7
    readonly property int controlInset: 9
    readonly property int focusWidth: 2
    readonly property int sheetRadius: 12

    // The text colour of a Tone name that the screens' logic chose: "accent", "green", "blue", "purple",
    // "orange", "red" or "secondary".
    function tone(name) {
        switch (name) {
        case "green": return greenTint
        case "blue": return blueTint
        case "purple": return purpleTint
        case "orange": return orangeTint
        case "red": return redTint
        case "secondary": return secondaryText
        default: return accentTint
        }
    }

    // A text colour washed thinly over the background: behind a chosen option or the current sidebar entry.
    function wash(colour) {
        return BrandTokens.washOf(colour, BrandTokens.ChosenWash)
    }
    // The capsule behind a badge's text of this colour.
    function badgeWash(colour) {
        return BrandTokens.washOf(colour, BrandTokens.BadgeWash)
    }
    // A fill or mark of this colour on a control that is disabled.
    function faded(colour) {
        return BrandTokens.washOf(colour, BrandTokens.DisabledFill)
    }
    // The ground of a portrait's initials of this colour: its gradient, from the deeper end to the paler one,
    // and its edge.
    function portraitDeep(colour) {
        return BrandTokens.washOf(colour, BrandTokens.PortraitDeep)
    }
    function portraitPale(colour) {
        return BrandTokens.washOf(colour, BrandTokens.PortraitPale)
    }
    function portraitEdge(colour) {
        return BrandTokens.washOf(colour, BrandTokens.PortraitEdge)
    }

    // The window's text colour at the token's strengths: secondary, tertiary, disabled and placeholder text
    // (TextStyle names them for the screens).
    readonly property color secondaryText: BrandTokens.quietText(palette.windowText, BrandTokens.Secondary)
    readonly property color tertiaryText: BrandTokens.quietText(palette.windowText, BrandTokens.Tertiary)
    readonly property color disabledText: BrandTokens.quietText(palette.windowText, BrandTokens.Disabled)
    readonly property color placeholderText: BrandTokens.quietText(palette.windowText, BrandTokens.Placeholder)

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
}
