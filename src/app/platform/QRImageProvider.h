#pragma once

#include <QQuickImageProvider>

// Serves check-in QR images to QML: `Image { source: "image://qr/" + encodeURIComponent(code); smooth: false
// }`. The text after the provider's name is the percent-encoded code; the image is DudidirQRImage::make() of
// it.
class QRImageProvider final : public QQuickImageProvider {
public:
    // The name to register the provider under with QQmlEngine::addImageProvider().
    static inline const QString name = QStringLiteral("qr");

    QRImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
