/*
 * Turns a stream of camera frames into single QR code deliveries. examine() first limits the rate,
 * then has detect() read the picture, and finally filters the text by length and against the last
 * delivery. Only examine() keeps state between frames; detect() can be used alone on any picture.
 */
#include "QRFrames.h"

#include "Text.h"

#include <ZXing/ReadBarcode.h>

#include <exception>

namespace {

// zxing reads grey or 32-bit pixels in place; anything else is converted first.
std::optional<ZXing::ImageFormat> readableFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_Grayscale8:
        return ZXing::ImageFormat::Lum;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        // Qt stores these pixels as 32-bit words 0xAARRGGBB, so on a little-endian machine the
        // blue byte comes first in memory.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ZXing::ImageFormat::BGRX : ZXing::ImageFormat::XRGB;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        return ZXing::ImageFormat::RGBX;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> QRFrames::examine(double now, const QImage &frame) {
    if (m_lastScan && now - *m_lastScan < interval)
        return std::nullopt;
    if (frame.isNull())
        return std::nullopt;
    // Set before detection, so a frame without a code also starts the wait: after a scan at 10.0,
    // one at 10.3 is dropped and one at 10.5 is read.
    m_lastScan = now;
    const std::optional<QString> code = detect(frame);
    if (!code || code->isEmpty())
        return std::nullopt;
    // Graphemes never outnumber UTF-16 units, so short codes need no counting.
    if (code->size() > longestCode && Text::graphemeCount(*code) > longestCode)
        return std::nullopt;
    if (*code == m_lastCode)
        return std::nullopt;
    m_lastCode = *code;
    return code;
}

std::optional<QString> QRFrames::detect(const QImage &frame) {
    if (frame.isNull())
        return std::nullopt;
    QImage picture = frame;
    std::optional<ZXing::ImageFormat> format = readableFormat(picture.format());
    if (!format) {
        picture = frame.convertToFormat(QImage::Format_Grayscale8);
        format = ZXing::ImageFormat::Lum;
    }
    try {
        // The view only points into `picture`, which must outlive it. The stride is passed because
        // QImage pads rows to four bytes: 101 grey pixels take 104.
        const ZXing::ImageView view(picture.constBits(), picture.width(), picture.height(), *format,
                                    int(picture.bytesPerLine()));
        const ZXing::Result result =
            ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
        if (!result.isValid())
            return std::nullopt;
        return QString::fromStdString(result.text());
    } catch (const std::exception &) {
        // A detector failure loses this frame only; the next one is examined as usual.
        return std::nullopt;
    }
}
