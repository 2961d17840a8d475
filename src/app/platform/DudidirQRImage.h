#pragma once

#include <QImage>
#include <QString>

// Draws check-in codes (a desk code or a personal link) as QR images for the screen.
namespace DudidirQRImage {

// Pixels per QR module; the view scales the image without smoothing so modules stay sharp.
inline constexpr int moduleSize = 8;

// The QR code of the text's UTF-8 bytes at error correction level M, black on white with a quiet zone of one
// module, `moduleSize` pixels per module. A null image when the text cannot be encoded (too long for a QR
// code).
QImage make(const QString &text);

} // namespace DudidirQRImage
