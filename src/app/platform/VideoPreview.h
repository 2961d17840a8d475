#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>

// The live picture of a camera, shown by whichever VideoOutput borrows it: the view sets `sink` to its
// output's videoSink (a newer view takes it over from an older one) and the picture follows. Frames come from
// the camera's thread; one waits for the main thread at a time and later ones are dropped meanwhile, so a
// busy window never falls behind the camera.
class VideoPreview final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVideoSink *sink READ sink WRITE setSink NOTIFY sinkChanged)

public:
    explicit VideoPreview(QObject *parent = nullptr);

    QVideoSink *sink() const { return m_sink; }
    void setSink(QVideoSink *sink);

    // Whether a frame offered now would be shown rather than dropped; safe from any thread.
    bool wantsFrame() const { return !m_pending.load(); }
    // Hands a frame over from any thread; it is shown on the main thread unless one is still waiting.
    void offer(const QImage &frame);
    // The same for a frame already in a form the video output takes (such as planar YUV from a camera).
    void offer(const QVideoFrame &frame);

signals:
    void sinkChanged();

private:
    template <typename Frame> void handOver(const Frame &frame);
    void show(const QImage &frame);
    void show(const QVideoFrame &frame);

    QPointer<QVideoSink> m_sink;
    std::atomic_bool m_pending = false;
};
