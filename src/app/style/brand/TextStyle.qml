pragma Singleton
import QtQuick

// The text sizes of the screens, in logical pixels, and the quieter text colours. Sizes follow the desktop
// type ramp the design was drawn with.
QtObject {
    readonly property int largeTitle: 26
    readonly property int title1: 22
    readonly property int title2: 17
    readonly property int title3: 15
    readonly property int headline: 13
    readonly property int body: 13
    readonly property int callout: 12
    readonly property int subheadline: 11
    readonly property int footnote: 10
    readonly property int caption: 10
    readonly property int caption2: 10

    // The family of display lines drawn in the serif design: EB Garamond, in its optical size for text of
    // 12 points and up, which the application adds from the system's fonts.
    readonly property string serif: "EB Garamond 12"
    // The features that give the interface font digits of one width, for times and counts that change in
    // place: font.features: TextStyle.tabularFigures.
    readonly property var tabularFigures: ({ "tnum": 1 })

    // Secondary and tertiary text: the window's text colour, fainter, never below 4.5:1 (BrandTokens).
    readonly property color secondary: Brand.secondaryText
    readonly property color tertiary: Brand.tertiaryText
    // The text of a disabled control and a field's placeholder: quieter than secondary text, still readable.
    readonly property color disabled: Brand.disabledText
    readonly property color placeholder: Brand.placeholderText
    readonly property color text: palette.windowText

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
}
