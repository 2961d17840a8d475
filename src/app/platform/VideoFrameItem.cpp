/*
 * Keeps the sink's latest frame as an image and requests a repaint for each new one. Painting
 * happens later, with whatever crop and radius are set by then.
 */
#include "VideoFrameItem.h"

#include <QPainter>
#include <QPainterPath>
#include <QVideoFrame>

VideoFrameItem::VideoFrameItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_frame = frame.toImage();
        update();
    });
}

void VideoFrameItem::setCrop(bool crop) {
    if (m_crop == crop)
        return;
    m_crop = crop;
    emit cropChanged();
    update();
}

void VideoFrameItem::setRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

QRectF VideoFrameItem::placement(const QSizeF &picture, const QRectF &area, bool crop) {
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // A 1600x900 picture in a 400x400 area becomes 400x225 when fitted, and about 711x400 when
    // cropped, starting some 156 to the left of the area.
    const QSizeF scaled =
        picture.scaled(area.size(), crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
}

void VideoFrameItem::paint(QPainter *painter) {
    if (m_frame.isNull())
        return;
    const QRectF area = boundingRect();
    QPainterPath clip;
    clip.addRoundedRect(area, m_radius, m_radius);
    // The clip also cuts off what a cropped picture extends beyond the item, not just the corners.
    painter->setClipPath(clip);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(placement(m_frame.size(), area, m_crop), m_frame);
}
