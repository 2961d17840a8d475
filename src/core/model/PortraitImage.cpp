#include "PortraitImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace {
constexpr qsizetype maximumInput = 4194304;
constexpr int maximumSide = 12000;
constexpr qint64 maximumPixels = 24000000;
constexpr int portraitSide = 320;
constexpr int jpegQuality = 82;
constexpr qsizetype maximumOutput = 262144;

bool withinLimits(QSize size) {
    return size.isValid() && size.width() >= 1 && size.height() >= 1 && size.width() <= maximumSide &&
           size.height() <= maximumSide && qint64(size.width()) * size.height() <= maximumPixels;
}

// The whole picture the decoder may build. A GIF paints its frames onto a logical screen that may be far
// larger than the first frame, whose size is all the reader reports; other formats report their whole size.
QSize canvas(const QByteArray &bytes, QSize reported) {
    if (bytes.size() < 10 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return reported;
    const auto *header = reinterpret_cast<const uchar *>(bytes.constData());
    const int width = header[6] | header[7] << 8;
    const int height = header[8] | header[9] << 8;
    return QSize(std::max(width, reported.width()), std::max(height, reported.height()));
}

// The size that fits the longer side into the portrait without enlarging a smaller image.
QSize fitted(QSize size) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= portraitSide)
        return size;
    const double scale = double(portraitSide) / longer;
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}
} // namespace

namespace PortraitImage {

std::optional<QByteArray> normalized(const QByteArray &bytes) {
    if (bytes.size() > maximumInput)
        return std::nullopt;

    QBuffer input;
    input.setData(bytes);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&input);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return std::nullopt;

    // The header's dimensions, read without decoding any pixels.
    const QSize size = reader.size();
    if (!withinLimits(size) || !withinLimits(canvas(bytes, size)))
        return std::nullopt;

    // Decoding straight to the small size lets the JPEG decoder skip most of the work. The sizes are those
    // before the EXIF orientation is applied, which turns the result upright afterwards. Other decoders
    // would only stretch their whole picture to the size asked for.
    reader.setAutoTransform(true);
    const QSize target = fitted(size);
    if (target != size && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Whatever the decoder made, the longer side fits the portrait and the proportions stay.
    const QSize upright = fitted(image.size());
    if (image.size() != upright)
        image = image.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QByteArray jpeg;
    QBuffer output(&jpeg);
    if (!output.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image) || jpeg.isEmpty() || jpeg.size() > maximumOutput)
        return std::nullopt;
    return jpeg;
}

} // namespace PortraitImage
