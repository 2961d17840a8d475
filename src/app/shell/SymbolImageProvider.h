#pragma once

#include <QQuickImageProvider>

// Draws theme icons for QML under "image://symbol/<aarrggbb>/<icon name>": the icon from the current icon
// theme at the requested size, recoloured when the colour is not transparent. An icon the theme lacks is an
// empty image. SymbolIcons::source() builds the addresses.
class SymbolImageProvider final : public QQuickImageProvider {
public:
    static inline const QString id = QStringLiteral("symbol");

    SymbolImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
