#include "XScreen.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QtEndian>

#include <cstdlib>

namespace XScreen {

QImage shown() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage framebuffer(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray dump = file.readAll();
    // The header is a run of 32-bit big-endian numbers: its size, the format's version, then the picture's
    // format, depth, width, height, x offset, byte order, bitmap unit, bit order, pad, bits per pixel, bytes
    // per line, visual class, the red, green and blue masks, bits per colour, colour map entries and colours.
    const auto field = [&dump](int index) {
        const qsizetype at = qsizetype(index) * 4;
        return at + 4 <= dump.size() ? qFromBigEndian<quint32>(dump.constData() + at) : 0u;
    };
    const quint32 headerSize = field(0);
    const int width = int(field(4));
    const int height = int(field(5));
    const bool leastFirst = field(7) == 0;
    const quint32 bitsPerPixel = field(11);
    const quint32 bytesPerLine = field(12);
    const quint32 colours = field(19);
    const qsizetype pixels = qsizetype(headerSize) + qsizetype(colours) * 12;
    if (field(1) != 7 || bitsPerPixel != 32 || !leastFirst || width <= 0 || height <= 0 ||
        pixels + qsizetype(bytesPerLine) * height > dump.size())
        return {};
    const QImage view(reinterpret_cast<const uchar *>(dump.constData() + pixels), width, height,
                      qsizetype(bytesPerLine), QImage::Format_RGB32);
    return view.copy();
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
