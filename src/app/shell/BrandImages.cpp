#include "BrandImages.h"

#include <QImageReader>

namespace {
const QString lightName = QStringLiteral("DudidirMark");
const QString darkName = QStringLiteral("DudidirMarkDark");
const QString googleName = QStringLiteral("GoogleG");
} // namespace

QImage BrandImages::load(const QString &name) {
    QImageReader reader(QStringLiteral(":/brand/") + name + QStringLiteral(".png"), "png");
    return reader.read(); // null when the file is absent or not an image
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
