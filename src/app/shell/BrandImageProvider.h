#pragma once

#include <QQuickImageProvider>

// Hands the brand images to QML under "image://brand/<resource name>", scaled to the requested size.
class BrandImageProvider final : public QQuickImageProvider {
public:
    static inline const QString id = QStringLiteral("brand");

    BrandImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
