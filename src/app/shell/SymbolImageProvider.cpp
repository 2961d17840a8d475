#include "SymbolImageProvider.h"

#include "SymbolIcons.h"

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
    const QRgb tint = valid ? id.left(slash).toUInt(&valid, 16) : 0;
    const QString file = valid ? SymbolIcons::file(id.mid(slash + 1)) : QString();

    const int width = requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height();
    const int height = requestedSize.height() > 0 ? requestedSize.height() : width;
    const QSize side = width > 0 ? QSize(width, height) : QSize(defaultSide, defaultSide);

    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer glyph;
    if (!file.isEmpty() && glyph.load(file)) {
        // The glyph keeps its proportions in the middle of the image.
        const QSizeF fitted = QSizeF(glyph.defaultSize()).scaled(QSizeF(side), Qt::KeepAspectRatio);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        glyph.render(&painter, QRectF(QPointF((side.width() - fitted.width()) / 2,
                                              (side.height() - fitted.height()) / 2),
                                      fitted));
        // The glyphs are drawn in one colour: keep their coverage, in the colour asked for.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), qAlpha(tint) > 0 ? QColor::fromRgba(tint) : QColor(Qt::black));
    }
    if (size)
        *size = image.size();
    return image;
}
