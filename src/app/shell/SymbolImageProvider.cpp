/*
 * Answers an address of the form "<colour>/<symbol>" with the symbol's glyph in that colour.
 * requestImage() takes the address apart and settles the size, glyph() supplies the black drawing
 * from a store shared by all threads, and the colour is then laid over a copy. One drawing per
 * file and size therefore serves every colour.
 */
#include "SymbolImageProvider.h"

#include "SymbolIcons.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

namespace {
constexpr int defaultSide = 32;
}

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    bool valid = slash > 0;
    // toUInt() clears `valid` when the part before the slash is not a hexadecimal number, and the
    // request then ends as an empty image.
    const QRgb tint = valid ? id.left(slash).toUInt(&valid, 16) : 0;
    const QString file = valid ? SymbolIcons::file(id.mid(slash + 1)) : QString();

    // A missing side takes the length of the other: 24 by 0 becomes 24 by 24. With neither given,
    // the default side is used.
    const int width = requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height();
    const int height = requestedSize.height() > 0 ? requestedSize.height() : width;
    const QSize side = width > 0 ? QSize(width, height) : QSize(defaultSide, defaultSide);

    QImage image = file.isEmpty() ? QImage() : glyph(file, side);
    if (image.isNull()) {
        image = QImage(side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    } else {
        // The glyphs are drawn in one colour: keep their coverage, in the colour asked for.
        QPainter painter(&image);
        // The image shares its pixels with the stored one until it is painted on; the painter then
        // works on a copy, so the stored drawing stays black.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), qAlpha(tint) > 0 ? QColor::fromRgba(tint) : QColor(Qt::black));
    }
    if (size)
        *size = image.size();
    return image;
}

QImage SymbolImageProvider::glyph(const QString &file, QSize side) {
    static QMutex mutex;
    static QHash<std::pair<QString, QSize>, QImage> drawn;
    const std::pair<QString, QSize> key(file, side);
    {
        // Held for the lookup only, not while drawing. Two threads that miss the same glyph may
        // both draw it, and the later insert replaces an equal image.
        const QMutexLocker locked(&mutex);
        const auto found = drawn.constFind(key);
        if (found != drawn.constEnd())
            return *found;
    }
    QImage image;
    QSvgRenderer svg;
    if (svg.load(file)) {
        image = QImage(side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The glyph keeps its proportions in the middle of the image.
        const QSizeF fitted = QSizeF(svg.defaultSize()).scaled(QSizeF(side), Qt::KeepAspectRatio);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter,
                   QRectF(QPointF((side.width() - fitted.width()) / 2, (side.height() - fitted.height()) / 2),
                          fitted));
    }
    const QMutexLocker locked(&mutex);
    // A file that failed to load is stored too, as a null image, so it is not tried again.
    drawn.insert(key, image);
    return image;
}
