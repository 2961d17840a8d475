/*
 * Carries frames from the offering thread to this object's own thread, where the sink is used.
 * Images are first copied into a video frame; frames already in that form go straight to the sink.
 */
#include "VideoPreview.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

VideoPreview::VideoPreview(QObject *parent)
    : QObject(parent) {}

void VideoPreview::setSink(QVideoSink *sink) {
    if (m_sink == sink)
        return;
    m_sink = sink;
    emit sinkChanged();
}

template <typename Frame> void VideoPreview::handOver(const Frame &frame) {
    // Testing and claiming the slot is one atomic step, so two threads offering together cannot
    // both queue a frame.
    if (m_pending.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, frame] {
            // Cleared before showing, so a frame offered during the copy can already queue.
            m_pending = false;
            show(frame);
        },
        Qt::QueuedConnection);
}

void VideoPreview::offer(const QImage &frame) {
    if (!frame.isNull())
        handOver(frame);
}

void VideoPreview::offer(const QVideoFrame &frame) {
    if (frame.isValid())
        handOver(frame);
}

void VideoPreview::show(const QImage &frame) {
    if (!m_sink)
        return;
    const QImage picture = frame.convertToFormat(QImage::Format_RGB32);
    QVideoFrame video(QVideoFrameFormat(picture.size(), QVideoFrameFormat::Format_BGRX8888));
    if (!video.map(QVideoFrame::WriteOnly))
        return;
    // Rows are copied singly because either side may pad its lines: 640 pixels are 2560 bytes, but
    // the stride may be larger.
    const qsizetype rowBytes = qsizetype(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(video.bits(0) + qsizetype(y) * video.bytesPerLine(0), picture.constScanLine(y), rowBytes);
    video.unmap();
    show(video);
}

void VideoPreview::show(const QVideoFrame &frame) {
    if (m_sink)
        m_sink->setVideoFrame(frame);
}
