#include "H264Encoder.h"

namespace {

H264Encoder::Elements addTo(GstBin *bin) {
    GstElement *encoder = MediaPipeline::addTo(bin, "x264enc");
    gst_util_set_object_arg(G_OBJECT(encoder), "pass", "qual");
    g_object_set(encoder, "quantizer", 18u, "bframes", 0u, nullptr);
    // Left to itself x264 looks 40 frames ahead and runs one and a half threads per core, each frame taking
    // about 10 MB at 1920 × 1080: gigabytes on a large machine. Four threads and a look-ahead of five frames
    // hold it near 200 MB on every machine.
    g_object_set(encoder, "threads", 4u, "rc-lookahead", 5, "sync-lookahead", 0, nullptr);
    GstElement *profile = MediaPipeline::addTo(bin, "capsfilter");
    GstCaps *caps = gst_caps_from_string("video/x-h264,profile=high");
    g_object_set(profile, "caps", caps, nullptr);
    gst_caps_unref(caps);
    MediaPipeline::link({encoder, profile});
    return {encoder, profile};
}

} // namespace

H264Encoder::Elements H264Encoder::add(MediaPipeline &media) {
    return addTo(GST_BIN(media.pipeline()));
}

H264Encoder::Elements H264Encoder::addLive(GstBin *bin, unsigned keyFrameInterval) {
    const Elements elements = addTo(bin);
    gst_util_set_object_arg(G_OBJECT(elements.encoder), "speed-preset", "veryfast");
    g_object_set(elements.encoder, "key-int-max", keyFrameInterval, nullptr);
    return elements;
}
