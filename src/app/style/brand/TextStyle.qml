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

    // The family of display lines drawn in the serif design.
    readonly property string serif: "DejaVu Serif"
    // The features that give the interface font digits of one width, for times and counts that change in
    // place: font.features: TextStyle.tabularFigures.
    readonly property var tabularFigures: ({ "tnum": 1 })

    // Secondary and tertiary text: the window's text colour, fainter.
    readonly property color secondary: Qt.rgba(text.r, text.g, text.b, 0.62)
    readonly property color tertiary: Qt.rgba(text.r, text.g, text.b, 0.38)
    // The text of a disabled control and a field's placeholder: quieter than secondary text, still readable.
    readonly property color disabled: Qt.rgba(text.r, text.g, text.b, 0.5)
    readonly property color placeholder: Qt.rgba(text.r, text.g, text.b, 0.48)
    readonly property color text: palette.windowText

    readonly property SystemPalette palette: SystemPalette {
        colorGroup: SystemPalette.Active
    }
}
