#include "XScreen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>

namespace XScreen {

QImage shown() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QRect covered(const QImage &image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) != 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

bool alike(const QImage &one, const QImage &other) {
    const QSize small = one.size() / 8;
    const QImage a = one.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = other.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                std::abs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    }
    return differing <= small.width() * small.height() / 50;
}

QImage waysIn(const QImage &window) {
    return window.copy(window.width() / 2, 0, window.width() - window.width() / 2, window.height());
}

} // namespace XScreen
