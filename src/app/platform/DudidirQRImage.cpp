#include "DudidirQRImage.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

namespace {

// The writer's levels run 0 to 8 over L, M, Q and H; 4 is M.
constexpr int levelM = 4;

bool isAscii(const QString &text) {
    for (QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

namespace DudidirQRImage {

QImage make(const QString &text) {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEccLevel(levelM).setMargin(1);
    // ASCII bytes are their own UTF-8 and need no character set marker, which some phone readers mishandle;
    // anything else is written as UTF-8 and marked so.
    if (!isAscii(text))
        writer.setEncoding(ZXing::CharacterSet::UTF8);
    ZXing::BitMatrix modules;
    try {
        modules = writer.encode(text.toStdString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    if (modules.width() <= 0 || modules.height() <= 0)
        return {};

    QImage image(modules.width() * moduleSize, modules.height() * moduleSize, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = modules.get(x / moduleSize, y / moduleSize) ? 0 : 255;
    }
    return image;
}

} // namespace DudidirQRImage
