/*
 * Feeds one picture sixty times through a GStreamer pipeline that converts, encodes and muxes it
 * into an MP4 file. `encode` owns the pipeline and the clean-up, `encodeInto` builds and runs it,
 * and `pushFrames` paces the input. The pipeline must be playing before the first push, and the
 * stream must be ended and drained before the pipeline stops, because the muxer completes the file
 * only at end of stream.
 */
#include "SlateClip.h"

#include "DudidirError.h"
#include "H264Encoder.h"
#include "MediaError.h"
#include "MediaPipeline.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gst/app/gstappsrc.h>

namespace {

// 60 / 30 gives the 2.0 seconds that RecordingSlates::seconds states; change them together.
constexpr int frames = 60;
constexpr int framesPerSecond = 30;

// A failure from here on leaves the writer's error when it reported one, otherwise the given sentence.
[[noreturn]] void fail(MediaPipeline &media, const QString &sentence) {
    const std::optional<QString> error = media.takeError();
    if (error)
        throw MediaError(*error);
    throw DudidirError::invalid(sentence);
}

void pushFrames(MediaPipeline &media, GstElement *source, GstBuffer *frame, const CancellationToken &cancel) {
    guint maxBuffers = 0;
    g_object_get(source, "max-buffers", &maxBuffers, nullptr);
    for (int n = 0; n < frames; ++n) {
        // Wait until the encoder takes more, polling so a stalled or failed encoder is noticed.
        const QDeadlineTimer deadline(15000);
        // The source is set not to block, so this loop does the waiting. The 15 seconds start
        // afresh for each frame and do not limit the whole clip.
        for (;;) {
            guint64 queued = 0;
            g_object_get(source, "current-level-buffers", &queued, nullptr);
            if (queued < maxBuffers)
                break;
            if (const std::optional<QString> error = media.takeError())
                throw MediaError(*error);
            if (deadline.hasExpired())
                fail(media, QStringLiteral("The slate encoder stopped responding."));
            if (cancel.isCancelled())
                throw MediaError::cancelled();
            QThread::msleep(5);
        }
        // Needed as well as the check above: when the queue has room, the loop breaks before
        // looking at `cancel`.
        if (cancel.isCancelled())
            throw MediaError::cancelled();
        // A new buffer header over the same memory: the picture is never copied again.
        GstBuffer *buffer = gst_buffer_copy(frame);
        // Computed from n rather than by adding durations, so rounding never builds up: frame 3
        // starts at exactly 100,000,000 ns, while three durations of 33,333,333 ns fall one short.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(n, GST_SECOND, framesPerSecond);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, framesPerSecond);
        // The push takes ownership of `buffer` even when it fails, so it is not released here.
        if (gst_app_src_push_buffer(GST_APP_SRC(source), buffer) != GST_FLOW_OK)
            fail(media, QStringLiteral("The slate frame could not be encoded."));
    }
}

void encodeInto(MediaPipeline &media, const QImage &image, const QString &file,
                const CancellationToken &cancel) {
    const int width = image.width();
    const int height = image.height();
    GstElement *source = media.add("appsrc");
    GstCaps *caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBx", "width", G_TYPE_INT, width,
                            "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, framesPerSecond, 1,
                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "max-buffers", guint64(4), "block", FALSE,
                 nullptr);
    gst_caps_unref(caps);
    GstElement *convert = media.add("videoconvert");
    const H264Encoder::Elements encoder = H264Encoder::add(media);
    GstElement *mux = media.add("mp4mux");
    GstElement *sink = media.add("filesink");
    g_object_set(sink, "location", QFile::encodeName(file).constData(), nullptr);
    MediaPipeline::link({source, convert, encoder.encoder});
    MediaPipeline::link({encoder.profile, mux, sink});

    if (gst_element_set_state(media.pipeline(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(media, QStringLiteral("Could not encode the slate."));

    // Four bytes per pixel: 1920 × 1080 needs 8,294,400. The cast comes first so the product is
    // not computed in int.
    GstBuffer *frame = gst_buffer_new_allocate(nullptr, gsize(width) * 4 * height, nullptr);
    if (!frame)
        throw DudidirError::invalid(QStringLiteral("Could not allocate the slate frame."));
    const QImage pixels = image.convertToFormat(QImage::Format_RGBX8888);
    GstMapInfo map;
    // The single copy below needs rows without padding. Mapping is tested last, so a failure here
    // never leaves the buffer mapped.
    if (pixels.isNull() || pixels.bytesPerLine() != width * 4 ||
        !gst_buffer_map(frame, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(frame);
        throw DudidirError::invalid(QStringLiteral("Could not draw the slate frame."));
    }
    memcpy(map.data, pixels.constBits(), map.size);
    gst_buffer_unmap(frame, &map);
    // The pushed buffers are copies, so our own reference to `frame` must be released on both
    // paths.
    try {
        pushFrames(media, source, frame, cancel);
    } catch (...) {
        gst_buffer_unref(frame);
        throw;
    }
    gst_buffer_unref(frame);
    if (gst_app_src_end_of_stream(GST_APP_SRC(source)) != GST_FLOW_OK)
        fail(media, QStringLiteral("The slate could not be completed."));
    media.waitForEnd(cancel);
    media.stop();
    // A missing file also has size 0 and is refused here.
    if (QFile(file).size() <= 0)
        throw DudidirError::invalid(QStringLiteral("The slate could not be completed."));
}

} // namespace

void SlateClip::encode(const QImage &image, const QString &file, const CancellationToken &cancel) {
    MediaPipeline media;
    try {
        encodeInto(media, image, file, cancel);
    } catch (...) {
        // Cancel the writing: stop the encoder and drop what it wrote.
        media.stop();
        // Removed only after the stop, so the sink is no longer writing to it.
        QFile::remove(file);
        throw;
    }
}
