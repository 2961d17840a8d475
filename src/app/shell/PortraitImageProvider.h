#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QUrl>

// Draws portraits for QML under "image://portrait/<the photo's bytes as unpadded Base64url>" (addresses made
// by address()): the photo scaled to fill a square of the requested side, its corners rounded to 0.3 of the
// side as every portrait is. QML has no rounded clipping of its own in this Qt. Under
// "image://portrait/ground/<aarrggbb>-<aarrggbb>" (groundAddress()) it draws the ground of a portrait without
// a photo: the same rounded square filled with a gradient from the first colour at its top left corner to the
// second at its bottom right, which QML would draw as a shape of a dozen objects.
class PortraitImageProvider final : public QQuickImageProvider {
public:
    static inline const QString id = QStringLiteral("portrait");

    PortraitImageProvider();

    // The picture in `bytes` (upright, as its orientation says); a null image when they are none.
    static QImage decode(const QByteArray &bytes);
    // The address of a portrait of `bytes`.
    static QUrl address(const QByteArray &bytes);
    // The address of the ground of initials, from `deep` to `pale`.
    static QUrl groundAddress(const QColor &deep, const QColor &pale);

    QImage requestImage(const QString &key, QSize *size, const QSize &requestedSize) override;
};
