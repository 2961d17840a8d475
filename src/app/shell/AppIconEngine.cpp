/*
 * Draws an icon from one PNG, decoded on first need and kept. Painting takes its size from
 * actualSize() and its pixels from pixmap(), and mode and state change nothing.
 */
#include "AppIconEngine.h"

#include "BrandImages.h"

#include <QPainter>
#include <QPixmap>

AppIconEngine::AppIconEngine(QString path)
    : m_path(std::move(path)) {}

const QImage &AppIconEngine::image() {
    // A failed read stores a null image, which still fills the optional, so the file is not tried
    // again.
    if (!m_image)
        m_image = BrandImages::readPng(m_path);
    return *m_image;
}

void AppIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) {
    const QSize fitted = actualSize(rect.size(), mode, state);
    // Centres the image: 64 by 64 in a 100 by 80 rectangle starts 18 across and 8 down.
    const QRect target(rect.x() + (rect.width() - fitted.width()) / 2,
                       rect.y() + (rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    painter->drawPixmap(target, pixmap(fitted, mode, state));
}

QSize AppIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State) {
    const QSize full = image().size();
    if (full.isEmpty() || (full.width() <= size.width() && full.height() <= size.height()))
        return full;
    // A 512 by 256 image asked for at 128 by 128 gives 128 by 64.
    return full.scaled(size, Qt::KeepAspectRatio);
}

QPixmap AppIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
    const QImage &full = image();
    if (full.isNull())
        return {};
    const QSize fitted = actualSize(size, mode, state);
    return QPixmap::fromImage(
        fitted == full.size() ? full : full.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QList<QSize> AppIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    const QImage &full = image();
    return full.isNull() ? QList<QSize>() : QList<QSize>{full.size()};
}

QString AppIconEngine::key() const {
    return QStringLiteral("AppIconEngine");
}

QIconEngine *AppIconEngine::clone() const {
    // The copy carries an image already decoded, so it need not read the file again.
    return new AppIconEngine(*this);
}

bool AppIconEngine::isNull() {
    return image().isNull();
}
