/*
 * Builds, runs and tears down one GStreamer pipeline. Elements go in through add() and link(),
 * start() sets them playing, and waitForEnd() then reads the pipeline's bus, where end-of-stream
 * and errors are posted. errorText() turns an error message into the text that is thrown. A failed
 * start, an error or a cancellation stops the pipeline before the exception leaves.
 */
#include "MediaPipeline.h"

#include "MediaError.h"

#include <malloc.h>
#include <mutex>

namespace {

// GStreamer owned strings and messages freed on every way out.
struct GErrorText {
    GError *error = nullptr;
    gchar *debug = nullptr;
    ~GErrorText() {
        // g_error_free() does not take null, while g_free() does, so only this one needs the
        // check.
        if (error)
            g_error_free(error);
        g_free(debug);
    }
};

// Runs for each element that appears at any depth inside the decodebin, parsers included, hence
// the look for the property before it is set.
void boundThreads(GstBin *, GstBin *, GstElement *element, gpointer threads) {
    // The libav decoders call it "max-threads"; 0 would mean one per core.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads"))
        g_object_set(element, "max-threads", GPOINTER_TO_INT(threads), nullptr);
}

} // namespace

MediaPipeline::MediaPipeline() {
    initialize();
    m_pipeline = gst_pipeline_new(nullptr);
    m_bus = gst_element_get_bus(m_pipeline);
}

MediaPipeline::~MediaPipeline() {
    // Elements must be in the NULL state before their last reference goes, so this comes first.
    stop();
    gst_object_unref(m_bus);
    gst_object_unref(m_pipeline);
}

void MediaPipeline::initialize() {
    static std::once_flag once;
    // A thread that arrives while another is in here waits, so gst_init() has finished for every
    // caller that returns.
    std::call_once(once, [] {
        // Media work allocates and frees frames of megabytes from many threads. Past its first frees, glibc
        // raises its mapping threshold and serves such blocks from per-thread arenas that keep them once
        // freed: a render would then hold a hundred megabytes and more beyond what it uses. Blocks of 1 MiB
        // and more stay mapped, and go back to the system when freed.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        gst_init(nullptr, nullptr);
    });
}

bool MediaPipeline::hasElement(const char *factory) {
    initialize();
    GstElementFactory *found = gst_element_factory_find(factory);
    if (!found)
        return false;
    gst_object_unref(found);
    return true;
}

GstElement *MediaPipeline::add(const char *factory, const char *name) {
    return addTo(GST_BIN(m_pipeline), factory, name);
}

GstElement *MediaPipeline::addTo(GstBin *bin, const char *factory, const char *name) {
    GstElement *element = gst_element_factory_make(factory, name);
    if (!element)
        throw MediaError(QStringLiteral("The GStreamer element \"%1\" is not installed.").arg(factory));
    // The new element is floating and the bin takes it over here; callers get a borrowed pointer
    // that they must not unref.
    gst_bin_add(bin, element);
    return element;
}

GstElement *MediaPipeline::addDecoder(int threads) {
    GstElement *decode = add("decodebin");
    // Decodebin makes its decoders only once it has seen the stream, so the limit is set by
    // signal. The number travels inside the pointer itself and needs no freeing.
    g_signal_connect(decode, "deep-element-added", G_CALLBACK(boundThreads), GINT_TO_POINTER(threads));
    return decode;
}

void MediaPipeline::link(std::initializer_list<GstElement *> chain) {
    GstElement *previous = nullptr;
    for (GstElement *element : chain) {
        if (previous && !gst_element_link(previous, element))
            throw MediaError(QStringLiteral("GStreamer could not link %1 to %2.")
                                 .arg(QString::fromUtf8(GST_ELEMENT_NAME(previous)),
                                      QString::fromUtf8(GST_ELEMENT_NAME(element))));
        previous = element;
    }
}

void MediaPipeline::start() {
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        // Taken before stop(), because going to NULL flushes the pipeline's bus and the message
        // would be lost.
        const std::optional<QString> error = takeError();
        stop();
        throw MediaError(error.value_or(QStringLiteral("GStreamer could not start the media pipeline.")));
    }
}

void MediaPipeline::waitForEnd(const CancellationToken &cancel, const std::function<void()> &poll) {
    for (;;) {
        if (cancel.isCancelled()) {
            stop();
            throw MediaError::cancelled();
        }
        // Messages of other types are dropped while waiting. The timeout bounds how late a
        // cancellation is noticed: about 50 ms plus the time `poll` takes.
        GstMessage *message = gst_bus_timed_pop_filtered(m_bus, 50 * GST_MSECOND,
                                                         GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (message) {
            const bool ended = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
            const QString text = ended ? QString() : errorText(message);
            gst_message_unref(message);
            if (ended)
                return;
            stop();
            throw MediaError(text);
        }
        if (poll)
            poll();
    }
}

std::optional<QString> MediaPipeline::takeError() {
    // Does not wait. Messages queued ahead of the error are discarded, an end-of-stream among
    // them, so a later waitForEnd() would not see it.
    GstMessage *message = gst_bus_pop_filtered(m_bus, GST_MESSAGE_ERROR);
    if (!message)
        return std::nullopt;
    const QString text = errorText(message);
    gst_message_unref(message);
    return text;
}

void MediaPipeline::stop() {
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
}

QString MediaPipeline::errorText(GstMessage *message) {
    GErrorText parsed;
    gst_message_parse_error(message, &parsed.error, &parsed.debug);
    QString text =
        parsed.error ? QString::fromUtf8(parsed.error->message) : QStringLiteral("GStreamer failed.");
    if (GST_MESSAGE_SRC(message))
        text += QStringLiteral(" (%1)").arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))));
    return text;
}
