#include "MediaSources.h"

#include "MediaError.h"
#include "MediaPipeline.h"

namespace {

GstElement *make(const char *factory) {
    MediaPipeline::initialize();
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element)
        throw MediaError(QStringLiteral("The GStreamer element \"%1\" is not installed.").arg(factory));
    return element;
}

} // namespace

GstElement *MediaSources::makeVideoSource() const {
    if (m_kind == Kind::test) {
        GstElement *source = make("videotestsrc");
        g_object_set(source, "is-live", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
        return source;
    }
    // PipeWire is the desktop's way to a camera; plain V4L2 serves where it is not running.
    return make(MediaPipeline::hasElement("pipewiresrc") ? "pipewiresrc" : "v4l2src");
}

GstElement *MediaSources::makeAudioSource() const {
    if (m_kind == Kind::test) {
        GstElement *source = make("audiotestsrc");
        g_object_set(source, "is-live", TRUE, nullptr);
        return source;
    }
    return make(MediaPipeline::hasElement("pulsesrc") ? "pulsesrc" : "autoaudiosrc");
}
