/*
 * Serves a fixed list of Fusion style images from the resources, choosing the file by the height
 * asked for. requestImage() reads the plain image first, because its height is the unit the scale
 * is counted in, and turns to a denser file only for a taller request. A name outside the list
 * gives a null image.
 */
#include "StyleImageProvider.h"

#include "BrandImages.h"

#include <algorithm>

namespace {

const QString folder = QStringLiteral(":/qt-project.org/imports/QtQuick/Controls/Fusion/images/");
const QStringList names = {QStringLiteral("arrow")};
constexpr int largestScale = 4;

QImage read(const QString &name, int scale) {
    return BrandImages::readPng(folder + name + (scale > 1 ? QStringLiteral("@%1x").arg(scale) : QString()) +
                                QStringLiteral(".png"));
}

} // namespace

StyleImageProvider::StyleImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage StyleImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    QImage image;
    if (names.contains(id)) {
        image = read(id, 1);
        // A larger size asks for the image drawn for that many device pixels per point, or the next larger
        // one, brought to the size asked for.
        if (!image.isNull() && requestedSize.height() > image.height()) {
            // Rounds up: with a plain image 10 high, a request for 25 gives (25 + 9) / 10 = 3, and
            // a request above 40 stays at 4.
            const int scale =
                std::min(largestScale, (requestedSize.height() + image.height() - 1) / image.height());
            const QImage larger = read(id, scale);
            // Where no file of that scale can be read, the plain image stays and is itself
            // stretched below.
            if (!larger.isNull())
                image = larger;
            if (image.size() != requestedSize && requestedSize.width() > 0)
                image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (size)
        *size = image.size();
    return image;
}
