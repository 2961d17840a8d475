#include "BrandImages.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>

namespace {

// Sets `reader` to read `file` as PNG; false when the file cannot be opened, which a reader told the format
// would report as a warning.
bool openPng(QFile &file, QImageReader &reader) {
    if (!file.open(QIODevice::ReadOnly))
        return false;
    reader.setDevice(&file);
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
    return true;
}

} // namespace

QImage BrandImages::readPng(const QString &path) {
    QFile file(path);
    QImageReader reader;
    return openPng(file, reader) ? reader.read() : QImage();
}

bool BrandImages::isPng(const QString &path) {
    QFile file(path);
    QImageReader reader;
    return openPng(file, reader) && reader.canRead();
}

QImage BrandImages::load(const QString &name) {
    return readPng(QStringLiteral(":/brand/") + name +
                   QStringLiteral(".png")); // null when absent or no image
}

const QImage &BrandImages::light() {
    static const QImage image = load(lightName);
    return image;
}

const QImage &BrandImages::dark() {
    static const QImage image = load(darkName);
    return image;
}

const QImage &BrandImages::google() {
    static const QImage image = load(googleName);
    return image;
}

QImage BrandImages::named(const QString &name) {
    if (name == lightName)
        return light();
    if (name == darkName)
        return dark();
    if (name == googleName)
        return google();
    return {};
}

QImage BrandImages::scaled(const QString &name, const QSize &bounds) {
    // Scaling the logo smoothly from its full size takes a few milliseconds: the window's start does it on a
    // worker thread for the size the window opens with.
    static QMutex keeping;
    static QHash<QString, QImage> kept;
    const QString key = name + QLatin1Char('@') + QString::number(bounds.width()) + QLatin1Char('x') +
                        QString::number(bounds.height());
    {
        const QMutexLocker lock(&keeping);
        if (const auto found = kept.constFind(key); found != kept.constEnd())
            return *found;
    }
    const QImage image = named(name);
    const QImage fitted =
        image.isNull() ? image : image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QMutexLocker lock(&keeping);
    // The views ask for a handful of sizes; a stray one does not make the keeping grow without end.
    if (kept.size() >= 16)
        kept.clear();
    kept.insert(key, fitted);
    return fitted;
}

QUrl BrandImages::source(const QString &name, const QImage &image) {
    return image.isNull() ? QUrl() : QUrl(QStringLiteral("image://brand/") + name);
}

QUrl BrandImages::lightSource() const {
    return source(lightName, light());
}

QUrl BrandImages::darkSource() const {
    return source(darkName, dark());
}

QUrl BrandImages::googleSource() const {
    return source(googleName, google());
}
