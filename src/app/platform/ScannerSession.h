#pragma once

#include "CancellationToken.h"
#include "MediaPipeline.h"
#include "QRFrames.h"
#include "SerialQueue.h"

#include <QImage>
#include <QString>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class ScannerCamera;

// The check-in scanner's capture pipeline: the camera's source, conversion to 32-bit pictures of medium size
// and a sink that keeps only the newest frame, so frames never queue up behind a detection. Configuration,
// stop and the examination of frames run on the scanner's serial queue; GStreamer's own threads only queue a
// frame or pass a failure on.
class ScannerSession {
public:
    struct Events {
        // A new code; called on the queue.
        std::function<void(const QString &code)> found;
        // The running camera failed, with the sentence to show; called on a GStreamer thread.
        std::function<void(const QString &problem)> failed;
        // Every frame taken from the camera, when the preview wants one; called on the queue.
        std::function<bool()> previewWanted;
        std::function<void(const QImage &frame)> preview;
    };

    ScannerSession(SerialQueue &queue, Events events);
    ~ScannerSession();
    ScannerSession(const ScannerSession &) = delete;
    ScannerSession &operator=(const ScannerSession &) = delete;

    // On the queue: builds the pipeline on the camera's source, starts it and waits until pictures flow or
    // the token is cancelled (the pipeline is then left for stop()). False when no camera is connected.
    // Throws DudidirError when a camera is already taken by this session or the device is busy (a recording
    // holds it), and MediaError with GStreamer's message for other failures.
    bool configure(ScannerCamera &camera, const CancellationToken &cancel);
    // On the queue: stops and releases the pipeline. What was last examined and delivered stays.
    void stop();

private:
    static GstFlowReturn sampleArrived(GstAppSink *sink, gpointer data);
    static GstBusSyncReply messagePosted(GstBus *bus, GstMessage *message, gpointer data);
    void takeFrame();
    void release();

    SerialQueue &m_queue;
    const Events m_events;
    std::unique_ptr<MediaPipeline> m_pipeline;
    GstAppSink *m_sink = nullptr;
    QRFrames m_frames;
    // Set between a successful configuration and the next stop or failure; read by GStreamer's threads.
    std::atomic_bool m_running = false;
    // A frame examination is waiting on the queue.
    std::atomic_bool m_frameQueued = false;
};
