/*
 * Builds a GStreamer pipeline for one picture: file source and decoder on one side, queue, flip,
 * conversion and appsink on the other. The decoder's pads appear while the pipeline prerolls, so
 * onPadAdded joins the halves then, and the flags in FrameSink tell the waiting caller what was
 * found. The pipeline goes to PAUSED and not on to PLAYING, because preroll already puts one frame
 * at the sink. A flushing seek prerolls again with the wanted frame, which imageFrom copies out of
 * GStreamer's memory.
 */
#include "VideoFrames.h"

#include "MediaError.h"
#include "MediaPipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <atomic>

namespace {

// Shared between the decoder's callbacks, which run on GStreamer's streaming threads, and the
// caller waiting in settle; hence the atomic flags. The queue pointer needs none, as it is set
// before the signals are connected and stays unchanged.
struct FrameSink {
    GstElement *queue = nullptr;
    std::atomic_bool linked = false;
    // Set once the demuxer has announced all its streams.
    std::atomic_bool allStreams = false;
};

// A file without a picture never prerolls: without this, the caller would wait for its whole time-out.
void onNoMorePads(GstElement *, gpointer data) {
    static_cast<FrameSink *>(data)->allStreams = true;
}

// Waits up to `timeout` for the pipeline to reach the state it was set to. Gives up at once when all
// streams are known and none of them is a picture.
GstStateChangeReturn settle(GstElement *pipeline, const FrameSink &sink, GstClockTime timeout) {
    const GstClockTime slice = 20 * GST_MSECOND;
    // Waits in slices of 20 ms to look at the flags in between. The time is checked after the
    // wait, so a time-out of 0 still waits one slice.
    for (GstClockTime waited = 0;; waited += slice) {
        const GstStateChangeReturn result = gst_element_get_state(pipeline, nullptr, nullptr, slice);
        if (result != GST_STATE_CHANGE_ASYNC)
            return result;
        if ((sink.allStreams && !sink.linked) || waited >= timeout)
            return GST_STATE_CHANGE_FAILURE;
    }
}

// Links the first pad that carries video to the queue. Pads of other kinds and further pictures
// stay unlinked, while a failed link leaves the flag false, so that a later video pad can still
// take the place.
void onPadAdded(GstElement *, GstPad *pad, gpointer data) {
    auto *sink = static_cast<FrameSink *>(data);
    // A pad without negotiated caps yields null here; the query then tells what it could carry.
    // Both calls hand over a reference, released below.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool video =
        caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
    if (caps)
        gst_caps_unref(caps);
    if (!video || sink->linked)
        return;
    GstPad *target = gst_element_get_static_pad(sink->queue, "sink");
    sink->linked = gst_pad_link(pad, target) == GST_PAD_LINK_OK;
    gst_object_unref(target);
}

QImage imageFrom(GstSample *sample) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        throw MediaError(QStringLiteral("The decoded frame has no usable format."));
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        throw MediaError(QStringLiteral("The decoded frame could not be read."));
    // The view borrows the mapped memory, so the deep copy must be made before the unmap. The
    // stride is passed along because rows may be padded beyond width times 4 bytes.
    const QImage view(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), info.width,
                      info.height, GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGBX8888);
    QImage copy = view.copy();
    gst_video_frame_unmap(&frame);
    return copy;
}

} // namespace

QImage VideoFrames::frameAt(const QString &path, double seconds) {
    // The sink outlives the pipeline: decodebin calls back into it until the pipeline stops.
    FrameSink sink;
    MediaPipeline media;
    GstElement *source = media.add("filesrc");
    g_object_set(source, "location", path.toLocal8Bit().constData(), nullptr);
    GstElement *decode = media.addDecoder();
    sink.queue = media.add("queue");
    GstElement *flip = media.add("videoflip");
    gst_util_set_object_arg(G_OBJECT(flip), "video-direction", "auto");
    // Scales as well as converts, so that non-square pixels come out square.
    GstElement *convert = media.add("videoconvertscale");
    GstElement *appsink = media.add("appsink");
    // RGBx has the byte layout of Format_RGBX8888 in imageFrom; the two must change together.
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=RGBx,pixel-aspect-ratio=1/1");
    g_object_set(appsink, "caps", caps, "sync", FALSE, "max-buffers", 1u, nullptr);
    gst_caps_unref(caps);
    MediaPipeline::link({source, decode});
    MediaPipeline::link({sink.queue, flip, convert, appsink});
    g_signal_connect(decode, "pad-added", G_CALLBACK(onPadAdded), &sink);
    g_signal_connect(decode, "no-more-pads", G_CALLBACK(onNoMorePads), &sink);

    if (gst_element_set_state(media.pipeline(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        settle(media.pipeline(), sink, 30 * GST_SECOND) != GST_STATE_CHANGE_SUCCESS) {
        // Asked before the pipeline's own error, so that a file with sound alone gets the plain
        // sentence.
        if (sink.allStreams && !sink.linked)
            throw MediaError(QStringLiteral("The movie has no video: %1").arg(path));
        const std::optional<QString> error = media.takeError();
        throw MediaError(error.value_or(QStringLiteral("The movie could not be decoded: %1").arg(path)));
    }
    if (!sink.linked)
        throw MediaError(QStringLiteral("The movie has no video: %1").arg(path));
    if (seconds > 0) {
        // GStreamer counts in nanoseconds: 1.5 s becomes 1500000000. The flush drops the first
        // frame already prerolled, and the accurate flag asks for the exact position instead of a
        // nearby key frame.
        const auto position = gint64(seconds * GST_SECOND);
        if (!gst_element_seek_simple(media.pipeline(), GST_FORMAT_TIME,
                                     GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), position))
            throw MediaError(QStringLiteral("The movie could not be positioned at %1 s.").arg(seconds));
        // The result is not looked at: a position without a frame shows below as a missing sample.
        gst_element_get_state(media.pipeline(), nullptr, nullptr, 30 * GST_SECOND);
    }
    GstSample *sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(appsink), 30 * GST_SECOND);
    if (!sample) {
        const std::optional<QString> error = media.takeError();
        throw MediaError(error.value_or(QStringLiteral("The movie has no frame at %1 s.").arg(seconds)));
    }
    QImage image;
    try {
        image = imageFrom(sample);
    } catch (...) {
        // The sample is a reference owned here, so the failing path has to release it too.
        gst_sample_unref(sample);
        throw;
    }
    gst_sample_unref(sample);
    return image;
}
