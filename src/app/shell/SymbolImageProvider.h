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
};
