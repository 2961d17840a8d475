#include "H264Encoder.h"

H264Encoder::Elements H264Encoder::add(MediaPipeline &media) {
    GstElement *encoder = media.add("x264enc");
    gst_util_set_object_arg(G_OBJECT(encoder), "pass", "qual");
    g_object_set(encoder, "quantizer", 18u, "bframes", 0u, nullptr);
    GstElement *profile = media.add("capsfilter");
    GstCaps *caps = gst_caps_from_string("video/x-h264,profile=high");
    g_object_set(profile, "caps", caps, nullptr);
    gst_caps_unref(caps);
    MediaPipeline::link({encoder, profile});
    return {encoder, profile};
}
