#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The brand's colours and the strengths of its washes and quieter texts, held once here: Brand and TextStyle
// (QML) draw with these values, and the contrast test checks what those two expose against the grounds they
// are drawn on.
//
// Each hue has a fill and a text tint per appearance. The fill is fixed: the primary button, a chosen
// option's fill, the logo, slates and the public displays' dark ground look the same on every desktop. The
// tint is the hue as text or a thin mark on the window, a card, a field or a wash: in the light appearance
// the fill itself, in the dark one a lighter tint of the same hue, so that text reads at 4.5:1 (and icons,
// the keyboard's ring and meaningful outlines at 3:1) on the dark window and field colours of GNOME's and
// KDE's dark themes alike. The appearance is the desktop's: a window colour darker than mid-grey is dark.
class BrandTokens final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor accentText READ accentText CONSTANT)

public:
    using QObject::QObject;

    enum Appearance { Light, Dark };
    Q_ENUM(Appearance)

    // The brand's hues. Amber marks warnings and problems to look at.
    enum Hue { Accent, Green, Blue, Purple, Red, Amber };
    Q_ENUM(Hue)

    // The appearance a desktop with this window colour shows.
    static Appearance appearanceOf(const QColor &window) { return window.lightnessF() < 0.5 ? Dark : Light; }

    // The fixed fill of a hue.
    static QColor fill(Hue hue) { return QColor::fromRgba(tokens(hue).fill); }
    // The hue as text or a thin mark in an appearance.
    static QColor tint(Hue hue, Appearance appearance) {
        return QColor::fromRgba(appearance == Dark ? tokens(hue).darkText : tokens(hue).lightText);
    }

    // The brand's accent: the primary button's fill, the chosen option's fill.
    static QColor accent() { return fill(Accent); }
    // The dark ground of the sign-in artwork and the public displays.
    static QColor ink() { return QColor::fromRgba(0xFF1F2B33); }
    // Done, checked in, saved.
    static QColor green() { return fill(Green); }
    // The further colours of portraits, headline tiles and badges.
    static QColor blue() { return fill(Blue); }
    static QColor purple() { return fill(Purple); }
    // Recording in progress, destructive actions, failures.
    static QColor red() { return fill(Red); }
    // Text and symbols on a fill of the accent, red or ink.
    static QColor accentText() { return QColor::fromRgba(0xFFFFFFFF); }

    // The window's text colour at these strengths gives the quieter texts: secondary (details), tertiary
    // (section headers, footers), a disabled control's title and a field's placeholder. Each still reads at
    // 4.5:1 on the window, the fields and the sidebar, light and dark. At the next two strengths it is the
    // outline of controls and panels, and that outline under the pointer. At the last, the outline of a mark
    // that shows a control's state (an empty check box or radio button, a switch that is off, a slider's
    // handle): 3:1 on every ground, as a mark that carries meaning needs.
    enum Quiet { Secondary, Tertiary, Disabled, Placeholder, Line, LineHover, MarkLine };
    Q_ENUM(Quiet)
    static QColor quieter(QColor text, Quiet strength) {
        static constexpr qreal alphas[] = {0.68, 0.57, 0.57, 0.57, 0.2, 0.34, 0.5};
        text.setAlphaF(float(alphas[strength]));
        return text;
    }

    // The washes are drawn from the colour of the text on them, so that a wash keeps its hue in both
    // appearances and the text's tint keeps 4.5:1 on it: behind a chosen option or the current sidebar entry,
    // the same while pressed, behind the text of a badge; the outline of a chosen option; and the accent's
    // mark of a control that is on but disabled (plainly inactive, still on: its knob or check keeps 3:1 on
    // it, and it keeps 3:1 on the ground); the gradient behind a
    // portrait's initials, from its deeper end to its paler one, and its edge.
    enum Wash {
        ChosenWash,
        PressedWash,
        BadgeWash,
        ChosenOutline,
        DisabledFill,
        PortraitDeep,
        PortraitPale,
        PortraitEdge
    };
    Q_ENUM(Wash)
    static QColor wash(QColor colour, Wash wash) {
        static constexpr qreal alphas[] = {0.12, 0.2, 0.1, 0.7, 0.7, 0.12, 0.04, 0.15};
        colour.setAlphaF(float(alphas[wash]));
        return colour;
    }

    // A field's fill under the pointer (and while disabled), while pressed, and a switch's or slider's track:
    // the field's colour with the window's text colour laid thinly over it. Raised, the window's colour under
    // a sheet in the dark appearance.
    enum Shade { HoverShade, PressedShade, TrackShade, RaisedShade };
    Q_ENUM(Shade)
    static QColor shaded(const QColor &surface, const QColor &text, Shade shade) {
        static constexpr qreal alphas[] = {0.04, 0.08, 0.12, 0.03};
        const qreal a = alphas[shade];
        return QColor::fromRgbF(float(text.redF() * a + surface.redF() * (1 - a)),
                                float(text.greenF() * a + surface.greenF() * (1 - a)),
                                float(text.blueF() * a + surface.blueF() * (1 - a)));
    }

    // The sidebar's ground: the window's colour a shade darker; in the dark appearance a plainly darker
    // shade, since a small step between two dark greys is not seen.
    static QColor sidebar(const QColor &window) {
        return window.darker(appearanceOf(window) == Dark ? 130 : 104);
    }
    // The ground of a sheet or dialog: the window's colour; in the dark appearance a little lighter, as a
    // dark desktop raises its dialogs, since no backdrop can make a dark page much darker than it is.
    static QColor sheet(const QColor &window, const QColor &text) {
        return appearanceOf(window) == Dark ? shaded(window, text, RaisedShade) : window;
    }
    // What dims the window behind a modal sheet or dialog: in the dark appearance deep enough that the sheet,
    // drawn in the window's colour, stands out from the page below as plainly as it does in the light one.
    static QColor backdrop(Appearance appearance) { return QColor(0, 0, 0, appearance == Dark ? 153 : 64); }

    Q_INVOKABLE Appearance appearanceFor(const QColor &window) const { return appearanceOf(window); }
    Q_INVOKABLE QColor textTint(Hue hue, Appearance appearance) const { return tint(hue, appearance); }
    Q_INVOKABLE QColor washOf(const QColor &colour, Wash kind) const { return wash(colour, kind); }
    Q_INVOKABLE QColor sidebarOf(const QColor &window) const { return sidebar(window); }
    Q_INVOKABLE QColor sheetOf(const QColor &window, const QColor &text) const { return sheet(window, text); }
    Q_INVOKABLE QColor backdropOf(Appearance appearance) const { return backdrop(appearance); }
    Q_INVOKABLE QColor quietText(const QColor &text, Quiet strength) const { return quieter(text, strength); }
    Q_INVOKABLE QColor shade(const QColor &surface, const QColor &text, Shade kind) const {
        return shaded(surface, text, kind);
    }

private:
    struct HueTokens {
        QRgb fill;
        QRgb lightText;
        QRgb darkText;
    };

    // Every hue's fill and text tints. The light tints are the fills (each at least 4.5:1 on the light
    // window, fields, sidebar and its own wash); the dark ones are the same hues, lighter, at least 4.5:1 on
    // the dark windows, fields, sidebars and washes.
    static const HueTokens &tokens(Hue hue) {
        static constexpr HueTokens table[] = {
            /* Accent */ {0xFF9E3C1E, 0xFF9E3C1E, 0xFFEBA894},
            /* Green */ {0xFF2B6B59, 0xFF2B6B59, 0xFF7DCBB5},
            /* Blue */ {0xFF385C96, 0xFF385C96, 0xFFA6BCDE},
            /* Purple */ {0xFF744E88, 0xFF744E88, 0xFFC9B4D4},
            /* Red */ {0xFFB42A24, 0xFFB42A24, 0xFFECA4A1},
            // An amber dark enough to be read as text on a light window; no button is filled with it.
            /* Amber */ {0xFF8A5000, 0xFF8A5000, 0xFFFFA62B},
        };
        return table[hue];
    }
};
