#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The brand's fixed colours and the strengths of its washes and quieter texts, held once here: Brand and
// TextStyle (QML) draw with these values, and the contrast test checks the very same values against the
// backgrounds they are drawn on. Every colour that carries text stays at least 4.5:1 against the light
// window, field and sidebar colours and against its own badge wash.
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
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor accentText READ accentText CONSTANT)
    Q_PROPERTY(qreal secondaryTextAlpha READ secondaryTextAlpha CONSTANT)
    Q_PROPERTY(qreal tertiaryTextAlpha READ tertiaryTextAlpha CONSTANT)
    Q_PROPERTY(qreal disabledTextAlpha READ disabledTextAlpha CONSTANT)
    Q_PROPERTY(qreal placeholderTextAlpha READ placeholderTextAlpha CONSTANT)
    Q_PROPERTY(qreal washAlpha READ washAlpha CONSTANT)
    Q_PROPERTY(qreal badgeWashAlpha READ badgeWashAlpha CONSTANT)
    Q_PROPERTY(qreal sidebarShade READ sidebarShade CONSTANT)

public:
    using QObject::QObject;

    // The brand's accent: the primary button's fill, the chosen option, links and small accent texts.
    static QColor accent() { return QColor::fromRgba(0xFF9E3C1E); }
    // The dark ground of the sign-in artwork and the public displays.
    static QColor ink() { return QColor::fromRgba(0xFF1F2B33); }
    // Done, checked in, saved.
    static QColor green() { return QColor::fromRgba(0xFF2B6B59); }
    // The further colours of portraits, headline tiles and badges.
    static QColor blue() { return QColor::fromRgba(0xFF385C96); }
    static QColor purple() { return QColor::fromRgba(0xFF744E88); }
    // Recording in progress, destructive actions, failures.
    static QColor red() { return QColor::fromRgba(0xFFB42A24); }
    // Warnings and problems to look at: an amber dark enough to be read as text on a light window.
    static QColor amber() { return QColor::fromRgba(0xFF8A5000); }
    // Text and symbols on a fill of the accent, red or ink.
    static QColor accentText() { return QColor::fromRgba(0xFFFFFFFF); }

    // The window's text colour at these strengths gives the quieter texts: secondary (details), tertiary
    // (section headers, footers), a disabled control's title and a field's placeholder. Each still reads at
    // 4.5:1 on the window, the fields and the sidebar.
    static constexpr qreal secondaryTextAlpha() { return 0.64; }
    static constexpr qreal tertiaryTextAlpha() { return 0.57; }
    static constexpr qreal disabledTextAlpha() { return 0.57; }
    static constexpr qreal placeholderTextAlpha() { return 0.57; }
    // A colour washed over the background behind a chosen option or the current sidebar entry, and behind the
    // text of a badge.
    static constexpr qreal washAlpha() { return 0.12; }
    static constexpr qreal badgeWashAlpha() { return 0.1; }
    // The sidebar is the window's colour darkened by this factor (as QColor::darker and Qt.darker take it).
    static constexpr qreal sidebarShade() { return 1.035; }
};
