/*
 * Draws portraits whose whole content travels in the image address, so nothing is stored between
 * calls. The two address builders and requestImage must agree on the key's form, since one side
 * encodes what the other splits and decodes. Each request ends in a square image, transparent
 * wherever nothing was drawn. Qt Quick may call requestImage off the main thread, so it changes no
 * shared data.
 */
#include "PortraitImageProvider.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
// Without a requested size (an Image with no sourceSize) the portrait is drawn at this side.
constexpr int defaultSide = 128;
// The slash keeps the two kinds of key apart, since Base64url text never contains one.
const QString ground = QStringLiteral("ground/");

QPainterPath roundedSquare(int side) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, side, side), side * 0.3, side * 0.3);
    return rounded;
}
} // namespace

PortraitImageProvider::PortraitImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage PortraitImageProvider::requestImage(const QString &key, QSize *size, const QSize &requestedSize) {
    // The larger side wins, so 40 by 0 gives 40; an unset size leaves nothing positive and takes
    // the default.
    int side = std::max(requestedSize.width(), requestedSize.height());
    if (side <= 0)
        side = defaultSide;
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (key.startsWith(ground)) {
        // A malformed pair of colours draws nothing, as a key that is no picture does.
        bool deepRead = false;
        bool paleRead = false;
        const QString colours = key.mid(ground.size());
        const QRgb deep = colours.section(QLatin1Char('-'), 0, 0).toUInt(&deepRead, 16);
        const QRgb pale = colours.section(QLatin1Char('-'), 1, 1).toUInt(&paleRead, 16);
        if (deepRead && paleRead) {
            QLinearGradient gradient(0, 0, side, side);
            gradient.setColorAt(0, QColor::fromRgba(deep));
            gradient.setColorAt(1, QColor::fromRgba(pale));
            QPainter painter(&out);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(roundedSquare(side), gradient);
        }
    } else {
        // Only addresses of pictures that decode are handed out; anything else is drawn as nothing rather
        // than failing, which QML would report.
        const QImage photo = decode(QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding));
        if (!photo.isNull()) {
            // Expanding covers the square and lets the longer side overhang: 400 by 200 at side
            // 100 becomes 200 by 100, then is drawn from x = -50 so both ends are cropped equally.
            const QImage filled =
                photo.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QPainter painter(&out);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(roundedSquare(side));
            painter.drawImage(QPointF((side - filled.width()) / 2.0, (side - filled.height()) / 2.0), filled);
        }
    }
    if (size)
        *size = out.size();
    return out;
}

QImage PortraitImageProvider::decode(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Without this, a photo stored sideways with an orientation tag would be drawn sideways.
    reader.setAutoTransform(true);
    return reader.read();
}

QUrl PortraitImageProvider::groundAddress(const QColor &deep, const QColor &pale) {
    // Zero padding keeps each colour at eight digits even when its alpha is below 16.
    return QUrl(QStringLiteral("image://%1/%2%3-%4")
                    .arg(id, ground)
                    .arg(deep.rgba(), 8, 16, QLatin1Char('0'))
                    .arg(pale.rgba(), 8, 16, QLatin1Char('0')));
}

QUrl PortraitImageProvider::address(const QByteArray &bytes) {
    return QUrl(
        QStringLiteral("image://") + id + QLatin1Char('/') +
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}
