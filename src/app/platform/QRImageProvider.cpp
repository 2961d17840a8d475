#include "QRImageProvider.h"

#include "DudidirQRImage.h"

#include <QUrl>

QRImageProvider::QRImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage QRImageProvider::requestImage(const QString &id, QSize *size, const QSize &) {
    // The engine hands over the id partly decoded; escapes that remain are decoded here, once.
    const QImage image = DudidirQRImage::make(QUrl::fromPercentEncoding(id.toUtf8()));
    if (size)
        *size = image.size();
    // A requested size is left to the Image item, which scales without smoothing; a resampled QR code here
    // would blur its modules.
    return image;
}
