#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

// Draws the frames handed to its video sink. Qt Quick falls back to drawing in software on machines without
// graphics acceleration, and a VideoOutput shows nothing there; this item shows the picture either way.
class VideoFrameItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink *videoSink READ videoSink CONSTANT)
    // Whether the picture fills the item, its edges cut off, rather than fitting inside it whole.
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
    // The picture is clipped to a rectangle with corners of this radius.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit VideoFrameItem(QQuickItem *parent = nullptr);

    QVideoSink *videoSink() { return &m_sink; }
    bool crop() const { return m_crop; }
    void setCrop(bool crop);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // Where a picture of `picture` pixels is drawn inside `area`, centred, its proportions kept.
    static QRectF placement(const QSizeF &picture, const QRectF &area, bool crop);

    void paint(QPainter *painter) override;

signals:
    void cropChanged();
    void radiusChanged();

private:
    QVideoSink m_sink;
    QImage m_frame;
    bool m_crop = false;
    qreal m_radius = 0;
};
