#include "PortraitImageProvider.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// Without a requested size (an Image with no sourceSize) the portrait is drawn at this side.
constexpr int defaultSide = 128;
} // namespace

PortraitImageProvider::PortraitImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage PortraitImageProvider::requestImage(const QString &key, QSize *size, const QSize &requestedSize) {
    int side = std::max(requestedSize.width(), requestedSize.height());
    if (side <= 0)
        side = defaultSide;
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Only addresses of pictures that decode are handed out; anything else is drawn as nothing rather than
    // failing, which QML would report.
    const QImage photo = decode(QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding));
    if (!photo.isNull()) {
        const QImage filled =
            photo.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, side, side), side * 0.3, side * 0.3);
        painter.setClipPath(rounded);
        painter.drawImage(QPointF((side - filled.width()) / 2.0, (side - filled.height()) / 2.0), filled);
    }
    if (size)
        *size = out.size();
    return out;
}

QImage PortraitImageProvider::decode(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

QUrl PortraitImageProvider::address(const QByteArray &bytes) {
    return QUrl(
        QStringLiteral("image://") + id + QLatin1Char('/') +
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}
