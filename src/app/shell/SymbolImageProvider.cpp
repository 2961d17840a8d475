#include "SymbolImageProvider.h"

#include <QIcon>
#include <QPainter>

namespace {
constexpr int defaultSide = 32;
}

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    bool valid = slash > 0;
    const QRgb tint = valid ? id.left(slash).toUInt(&valid, 16) : 0;
    const QString name = valid ? id.mid(slash + 1) : QString();

    const int width = requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height();
    const int height = requestedSize.height() > 0 ? requestedSize.height() : width;
    const QSize side = width > 0 ? QSize(width, height) : QSize(defaultSide, defaultSide);

    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    if (!icon.isNull()) {
        // Themes keep many icons only at small fixed sizes; those are enlarged to the size asked for.
        const QPixmap pixmap = icon.pixmap(side);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize fitted = pixmap.size().scaled(side, Qt::KeepAspectRatio);
        painter.drawPixmap(
            QRect(QPoint((side.width() - fitted.width()) / 2, (side.height() - fitted.height()) / 2), fitted),
            pixmap);
        if (qAlpha(tint) > 0) {
            // Keeps the icon's shape and coverage, in the one colour asked for.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), QColor::fromRgba(tint));
        }
    }
    if (size)
        *size = image.size();
    return image;
}
