#include "ScannerSession.h"

#include "AlertText.h"
#include "DudidirError.h"
#include "MediaError.h"
#include "ScannerCamera.h"

#include <gst/video/video.h>

#include <chrono>

namespace {

// Waiting for the first picture of a camera that neither starts nor fails.
constexpr GstClockTime startLimit = 15 * GST_SECOND;
constexpr GstClockTime busSlice = 50 * GST_MSECOND;

const QString inUse = QStringLiteral("The camera is in use. Finish recording before scanning.");

// The failure a GStreamer error stands for: a busy device is the recording camera holding it.
std::exception_ptr failureOf(GstMessage *message) {
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const bool busy = error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_BUSY;
    if (error)
        g_error_free(error);
    if (busy)
        return std::make_exception_ptr(DudidirError::invalid(inUse));
    return std::make_exception_ptr(MediaError(MediaPipeline::errorText(message)));
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ScannerSession::ScannerSession(SerialQueue &queue, Events events)
    : m_queue(queue)
    , m_events(std::move(events)) {}

ScannerSession::~ScannerSession() {
    release();
}

bool ScannerSession::configure(ScannerCamera &camera, const CancellationToken &cancel) {
    if (m_pipeline)
        throw DudidirError::invalid(inUse);
    GstElement *source = camera.makeSource();
    if (!source)
        return false;

    auto pipeline = std::make_unique<MediaPipeline>();
    gst_bin_add(GST_BIN(pipeline->pipeline()), source);
    GstElement *convert = pipeline->add("videoconvert");
    GstElement *scale = pipeline->add("videoscale");
    GstElement *size = pipeline->add("capsfilter");
    GstElement *sink = pipeline->add("appsink");
    // Medium pictures: large enough for a code held up to the camera, small enough to examine quickly.
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRx,width=640,pixel-aspect-ratio=1/1");
    g_object_set(size, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
    MediaPipeline::link({source, convert, scale, size, sink});

    m_sink = GST_APP_SINK(sink);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = sampleArrived;
    gst_app_sink_set_callbacks(m_sink, &callbacks, this, nullptr);
    GstBus *bus = gst_element_get_bus(pipeline->pipeline());
    gst_bus_set_sync_handler(bus, messagePosted, this, nullptr);
    m_pipeline = std::move(pipeline);

    std::exception_ptr failure;
    if (gst_element_set_state(m_pipeline->pipeline(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        GstMessage *error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        failure =
            error ? failureOf(error)
                  : std::make_exception_ptr(MediaError(QStringLiteral("The camera could not be started.")));
        if (error)
            gst_message_unref(error);
    }
    // Pictures flow once the pipeline is playing: a live pipeline gets there with its first frame.
    bool playing = false;
    for (GstClockTime waited = 0; !failure && !playing && !cancel.isCancelled(); waited += busSlice) {
        if (waited >= startLimit) {
            failure = std::make_exception_ptr(MediaError(QStringLiteral("The camera did not start.")));
            break;
        }
        GstMessage *message = gst_bus_timed_pop_filtered(
            bus, busSlice, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_STATE_CHANGED));
        if (!message)
            continue;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            failure = failureOf(message);
        } else if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline->pipeline())) {
            GstState state = GST_STATE_NULL;
            gst_message_parse_state_changed(message, nullptr, &state, nullptr);
            playing = state == GST_STATE_PLAYING;
        }
        gst_message_unref(message);
    }
    if (playing) {
        // From here on failures go to the events; one that came first still fails the start.
        m_running = true;
        while (GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            if (!failure)
                failure = failureOf(message);
            gst_message_unref(message);
        }
    }
    gst_object_unref(bus);
    if (failure) {
        release();
        std::rethrow_exception(failure);
    }
    return true;
}

void ScannerSession::stop() {
    release();
}

void ScannerSession::release() {
    m_running = false;
    if (!m_pipeline)
        return;
    // Stopping the pipeline ends its threads, so no callback reaches this session afterwards.
    m_pipeline->stop();
    m_pipeline.reset();
    m_sink = nullptr;
}

GstFlowReturn ScannerSession::sampleArrived(GstAppSink *, gpointer data) {
    auto *session = static_cast<ScannerSession *>(data);
    // The sample stays in the sink, which keeps only the newest; one examination waits at a time.
    if (!session->m_frameQueued.exchange(true))
        session->m_queue.post([session] { session->takeFrame(); });
    return GST_FLOW_OK;
}

GstBusSyncReply ScannerSession::messagePosted(GstBus *, GstMessage *message, gpointer data) {
    auto *session = static_cast<ScannerSession *>(data);
    // While configuring, messages wait on the bus for configure(); afterwards nobody reads the bus.
    if (!session->m_running)
        return GST_BUS_PASS;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && session->m_running.exchange(false))
        session->m_events.failed(alertText(failureOf(message)));
    return GST_BUS_DROP;
}

void ScannerSession::takeFrame() {
    m_frameQueued = false;
    if (!m_sink)
        return;
    GstSample *sample = gst_app_sink_try_pull_sample(m_sink, 0);
    if (!sample)
        return;
    const double now = steadySeconds();
    GstVideoInfo info;
    GstVideoFrame mapped;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstCaps *caps = gst_sample_get_caps(sample);
    if (buffer && caps && gst_video_info_from_caps(&info, caps) &&
        gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
        // BGRx is QImage's 32-bit RGB on little-endian machines; the picture is read in place.
        const QImage frame(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)),
                           GST_VIDEO_FRAME_WIDTH(&mapped), GST_VIDEO_FRAME_HEIGHT(&mapped),
                           GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0), QImage::Format_RGB32);
        if (m_events.previewWanted())
            m_events.preview(frame.copy());
        const std::optional<QString> code = m_frames.examine(now, frame);
        gst_video_frame_unmap(&mapped);
        if (code)
            m_events.found(*code);
    } else {
        // A sample without a picture is dropped like any other frame without one.
        m_frames.examine(now, QImage());
    }
    gst_sample_unref(sample);
}
