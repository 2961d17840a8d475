#pragma once

#include <QList>
#include <QString>

// The symbols the workspace window draws as it opens (its sidebar, its bar and the Today page), each by its
// name and the side in pixels it is drawn at.
class WindowSymbols {
public:
    struct Glyph {
        QString symbol;
        int side;
        friend bool operator==(const Glyph &, const Glyph &) = default;
    };
    static const QList<Glyph> glyphs;

    // Draws each glyph into the symbol image provider's keeping, on whatever thread calls it, so that the
    // window, made on another, only colours them.
    static void prepare();
};
