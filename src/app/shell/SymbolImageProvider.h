#pragma once

#include <QQuickImageProvider>

// Draws the symbols' glyphs for QML under "image://symbol/<aarrggbb>/<symbol>": the glyph's SVG from the
// resources at the requested size, in the colour given (black when it is transparent). An unknown symbol is
// an empty image of the size asked for. SymbolIcons::source() builds the addresses.
class SymbolImageProvider final : public QQuickImageProvider {
public:
    static inline const QString id = QStringLiteral("symbol");

    SymbolImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The glyph in `file` drawn at `side` in the middle of a transparent image, in black: its coverage. Each
    // is drawn once and kept, so that the next request of that glyph and side, in whatever colour, only
    // colours it; any thread may ask. Empty where the file is not a glyph.
    static QImage glyph(const QString &file, QSize side);
};
