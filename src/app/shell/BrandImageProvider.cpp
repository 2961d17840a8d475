/*
 * Looks up a brand image by name, scales it when a size is requested and reports the resulting
 * size.
 */
#include "BrandImageProvider.h"

#include "BrandImages.h"

BrandImageProvider::BrandImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage BrandImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image = BrandImages::named(id);
    if (!image.isNull() && (requestedSize.width() > 0 || requestedSize.height() > 0)) {
        // A side not requested keeps the image's own length as its bound: 100 by 0 for a 400 by
        // 200 image gives 100 by 50.
        const QSize bounds(requestedSize.width() > 0 ? requestedSize.width() : image.width(),
                           requestedSize.height() > 0 ? requestedSize.height() : image.height());
        image = BrandImages::scaled(id, bounds);
    }
    if (size)
        *size = image.size();
    return image;
}
