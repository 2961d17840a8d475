#pragma once

#include <QQuickImageProvider>

// Hands the images of the Fusion style that the window draws at start to QML under "image://style/<name>"
// ("arrow": a combo box's drop-down arrow). Asked for its size in points times the device pixel ratio, it
// gives the style's file for that ratio (<name>@2x, @3x, @4x), as Qt Quick picks one for a file address.
// Loaded from their file addresses, Qt Quick asks every image format plugin about them, which loads them all
// before the first frame.
class StyleImageProvider final : public QQuickImageProvider {
public:
    static inline const QString id = QStringLiteral("style");

    StyleImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
