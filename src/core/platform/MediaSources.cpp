#include "MediaSources.h"

#include "MediaError.h"
#include "MediaPipeline.h"

#include <QDir>
#include <QFile>

#include <gst/app/gstappsrc.h>

#include <unistd.h>

namespace {

GstElement *make(const char *factory) {
    MediaPipeline::initialize();
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element)
        throw MediaError(QStringLiteral("The GStreamer element \"%1\" is not installed.").arg(factory));
    return element;
}

// The one picture a picture source hands to its freeze element, once.
struct Picture {
    GstBuffer *buffer = nullptr;
    bool sent = false;
};

void sendPicture(GstAppSrc *source, guint, gpointer data) {
    auto *picture = static_cast<Picture *>(data);
    if (picture->sent)
        return;
    picture->sent = true;
    gst_app_src_push_buffer(source, gst_buffer_ref(picture->buffer));
    gst_app_src_end_of_stream(source);
}

void freePicture(gpointer data) {
    auto *picture = static_cast<Picture *>(data);
    gst_buffer_unref(picture->buffer);
    delete picture;
}

// Whether this user may open one of the device nodes in `folder` whose names match `pattern`; true when there
// are none. Checked without opening a device, which would wake it.
bool devicesAllowed(const QString &folder, const QString &pattern) {
    const QStringList nodes = QDir(folder).entryList({pattern}, QDir::System | QDir::NoDotAndDotDot);
    if (nodes.isEmpty())
        return true;
    for (const QString &node : nodes) {
        if (::access(QFile::encodeName(folder + QLatin1Char('/') + node).constData(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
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

bool MediaSources::cameraAllowed() const {
    return m_kind == Kind::test || devicesAllowed(QStringLiteral("/dev"), QStringLiteral("video*"));
}

bool MediaSources::microphoneAllowed() const {
    // ALSA's capture devices; a sound server in between opens them for the user.
    return m_kind == Kind::test || devicesAllowed(QStringLiteral("/dev/snd"), QStringLiteral("pcmC*D*c"));
}

GstElement *MediaSources::makePictureSource(const QImage &picture) {
    const QImage frame = picture.convertToFormat(QImage::Format_RGBX8888);
    if (frame.isNull())
        throw MediaError(QStringLiteral("There is no picture to show."));
    GstElement *feed = make("appsrc");
    GstElement *freeze = nullptr;
    try {
        freeze = make("imagefreeze");
    } catch (...) {
        gst_object_unref(gst_object_ref_sink(feed));
        throw;
    }
    GstElement *bin = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(bin), feed, freeze, nullptr);
    if (!gst_element_link(feed, freeze)) {
        gst_object_unref(gst_object_ref_sink(bin));
        throw MediaError(QStringLiteral("GStreamer could not link a picture to its freeze element."));
    }

    GstCaps *caps =
        gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBx", "width", G_TYPE_INT,
                            frame.width(), "height", G_TYPE_INT, frame.height(), "pixel-aspect-ratio",
                            GST_TYPE_FRACTION, 1, 1, "framerate", GST_TYPE_FRACTION, 0, 1, nullptr);
    g_object_set(feed, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    g_object_set(freeze, "is-live", TRUE, nullptr);

    // RGBx rows are four-byte aligned in both QImage and GStreamer, so the bytes go over unchanged.
    const gsize size = gsize(frame.sizeInBytes());
    auto *state = new Picture;
    state->buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    gst_buffer_fill(state->buffer, 0, frame.constBits(), size);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = sendPicture;
    gst_app_src_set_callbacks(GST_APP_SRC(feed), &callbacks, state, freePicture);

    GstPad *output = gst_element_get_static_pad(freeze, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", output));
    gst_object_unref(output);
    return bin;
}
