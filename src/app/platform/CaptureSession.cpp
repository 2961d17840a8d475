/*
 * Runs a GStreamer pipeline in which the camera and the microphone feed one tee apiece, and hangs
 * a recording bin on both tees for as long as a take lasts. The picture tee also feeds the
 * preview, which therefore runs with or without a take. A take passes through startTake, endTake
 * and removeTake, and configure must have succeeded first because it sets the pipeline and the
 * tees. Errors, finished files and low disk space come back through Events, called from bus and
 * pad callbacks. The take's number travels in its bin's name, which ties a bus message to its
 * take.
 */
#include "CaptureSession.h"

#include "AacEncoder.h"
#include "CameraFormat.h"
#include "CameraMessages.h"
#include "DiskSpace.h"
#include "DudidirError.h"
#include "FileError.h"
#include "H264Encoder.h"
#include "MediaError.h"
#include "MediaPipeline.h"
#include "Posix.h"
#include "PreviewFeed.h"

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using SharedEvents = std::shared_ptr<const CaptureSession::Events>;

// A take's branch is a bin named after the take's number.
constexpr const char *takePrefix = "take-";
// How long starting the camera and microphone may take before they count as unavailable.
constexpr GstClockTime startLimit = 10 * GST_SECOND;
// The free space is read again after this many bytes of the movie were written.
constexpr qint64 diskCheckBytes = 1 << 20;

// GStreamer carries callback data as a bare pointer, so a callback gets its own heap-allocated
// shared_ptr, deleted here. The Events thus outlive a later configure that replaces m_events while
// an old callback may still run.
void freeEvents(gpointer data) {
    delete static_cast<SharedEvents *>(data);
}

const CaptureSession::Events &eventsOf(gpointer data) {
    return **static_cast<SharedEvents *>(data);
}

// The number of the take whose branch holds a pipeline object; 0 for the rest of the pipeline.
int takeOf(GstObject *object) {
    // Climbs from the object to its parents, holding one reference at a time. A queue inside the
    // bin "take-7" gives 7; an object outside such a bin climbs past the pipeline and gives 0. A
    // take must therefore not be numbered 0, or its errors would count as failures of the whole
    // capture.
    GstObject *current = GST_OBJECT(gst_object_ref(object));
    int take = 0;
    while (current && take == 0) {
        gchar *name = gst_object_get_name(current);
        if (name && g_str_has_prefix(name, takePrefix))
            take = std::atoi(name + std::strlen(takePrefix));
        g_free(name);
        GstObject *parent = gst_object_get_parent(current);
        gst_object_unref(current);
        current = parent;
    }
    if (current)
        gst_object_unref(current);
    return take;
}

struct Failure {
    QString text;
    bool notAuthorized = false;
};

// The message hands out a copy of its error, which is freed here once the text is taken. Error
// codes repeat between domains, so the domain is compared along with the code.
Failure failureOf(GstMessage *message) {
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    Failure failure;
    failure.text = error ? QString::fromUtf8(error->message) : QStringLiteral("GStreamer failed.");
    failure.notAuthorized =
        error && error->domain == GST_RESOURCE_ERROR && error->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED;
    if (error)
        g_error_free(error);
    return failure;
}

// Runs on the thread that posted the message: errors and the end of a take's file are handed on, everything
// else is dropped (nobody reads this bus otherwise).
GstBusSyncReply onMessage(GstBus *, GstMessage *message, gpointer data) {
    // The callbacks run on a thread that may belong to the pipeline. They must not stop the
    // pipeline or remove the take from here, since setting elements to NULL waits for their
    // streaming threads to finish.
    const CaptureSession::Events &events = eventsOf(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        const int take = takeOf(GST_MESSAGE_SRC(message));
        const QString text = failureOf(message).text;
        if (take)
            events.takeEnded(take, text);
        else
            events.failed(text);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        // A take's bin forwards what its elements post; its file sink's end of stream means the file is
        // whole.
        const GstStructure *structure = gst_message_get_structure(message);
        // Reading the structure gives a reference of its own to the inner message, so it is
        // released below once its type is known.
        GstMessage *inner = nullptr;
        if (structure && gst_structure_has_name(structure, "GstBinForwarded") &&
            gst_structure_get(structure, "message", GST_TYPE_MESSAGE, &inner, nullptr) && inner) {
            const int take = takeOf(GST_MESSAGE_SRC(message));
            if (GST_MESSAGE_TYPE(inner) == GST_MESSAGE_EOS && take)
                events.takeEnded(take, std::nullopt);
            gst_message_unref(inner);
        }
    }
    return GST_BUS_DROP;
}

// The camera's or the microphone's stream ended: the device went away.
GstPadProbeReturn watchEnd(GstPad *, GstPadProbeInfo *info, gpointer data) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
        eventsOf(data).failed(CameraMessages::disconnected());
    return GST_PAD_PROBE_OK;
}

// State of one take's disk check, owned by the probe on its file sink and deleted with it.
struct DiskWatch {
    int take;
    QString folder;
    SharedEvents events;
    qint64 untilCheck = 0;
    bool low = false;
};

GstPadProbeReturn watchDisk(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto *watch = static_cast<DiskWatch *>(data);
    // Latched after the first report, so a take reports low space once at most, even if space is
    // freed later.
    if (watch->low)
        return GST_PAD_PROBE_OK;
    // The count starts at 0, so the first buffer already reads the free space. With buffers of
    // 600000 bytes, the count goes from 1048576 to 448576 and then to -151424, and the third
    // buffer after a reading triggers the next one.
    if (watch->untilCheck <= 0) {
        watch->untilCheck = diskCheckBytes;
        std::optional<qint64> space;
        try {
            space = DiskSpace::available(watch->folder);
        } catch (const FileError &) {
            // A volume that cannot be read now stops nothing; writing to it fails on its own if it is gone.
        }
        if (space && *space < CaptureSession::minimumFreeSpace) {
            watch->low = true;
            watch->events->diskLow(watch->take);
        }
    }
    watch->untilCheck -= qint64(gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info)));
    return GST_PAD_PROBE_OK;
}

// Once nothing flows through a tee's pad into the take: cut it off and end the take's stream there.
GstPadProbeReturn unlinkAndEnd(GstPad *pad, GstPadProbeInfo *, gpointer data) {
    auto *entry = static_cast<GstPad *>(data);
    // Unlinking comes first so that no buffer can follow the end of stream into the branch. What
    // the branch's queue already holds is still written, because the event waits behind it.
    gst_pad_unlink(pad, entry);
    gst_pad_send_event(entry, gst_event_new_eos());
    return GST_PAD_PROBE_REMOVE;
}

// Gives the bin an input that leads to the element's sink pad. The bin owns the returned pad, so
// the pointer is borrowed and valid only while the bin keeps it.
GstPad *ghost(GstElement *bin, GstElement *element, const char *name) {
    GstPad *target = gst_element_get_static_pad(element, "sink");
    GstPad *pad = gst_ghost_pad_new(name, target);
    gst_object_unref(target);
    gst_element_add_pad(bin, pad);
    return pad;
}

void setCaps(GstElement *filter, GstCaps *caps) {
    g_object_set(filter, "caps", caps, nullptr);
}

// Zero switches a limit off, which leaves time as the only measure. With the queue's usual limit
// of 10 MB, about three 1920x1080 pictures in I420 (3110400 bytes each) would already fill it.
void setQueueLength(GstElement *queue, GstClockTime length) {
    g_object_set(queue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", guint64(length),
                 nullptr);
}

} // namespace

// The recording branch of one take. The entries belong to the bin; the tee pads are references of
// our own and stay null until the branch runs, which endTake and removeTake allow for.
struct CaptureSession::Take {
    int number = 0;
    GstElement *bin = nullptr; // our own reference
    GstPad *videoEntry = nullptr;
    GstPad *audioEntry = nullptr;
    GstPad *videoTeePad = nullptr;
    GstPad *audioTeePad = nullptr;
    bool ending = false;
};

CaptureSession::CaptureSession(VideoPreview *preview)
    : m_preview(preview) {}

CaptureSession::~CaptureSession() {
    stop();
}

void CaptureSession::configure(const CaptureDevices &devices, const CaptureDevices::Found &found,
                               const Events &events) {
    // The old pipeline goes before new sources are made, so that it no longer holds the devices.
    // If anything below throws, the session stays stopped and startTake refuses.
    stop();
    auto media = std::make_unique<MediaPipeline>();
    GstBin *pipeline = GST_BIN(media->pipeline());
    GstElement *camera = devices.makeSource(*found.camera);
    gst_bin_add(pipeline, camera);
    GstElement *microphone = devices.makeSource(*found.microphone);
    gst_bin_add(pipeline, microphone);

    GstCaps *offered = devices.formats(*found.camera);
    GstCaps *chosen = CameraFormat::choose(offered);
    gst_caps_unref(offered);
    // Caps without a structure give no format; the frame rate then falls back to 30 and the stream
    // is taken as raw. A rate of 30000/1001 becomes about 29.97.
    const GstStructure *format = gst_caps_get_size(chosen) ? gst_caps_get_structure(chosen, 0) : nullptr;
    int rateN = 0, rateD = 0;
    m_frameRate =
        format && gst_structure_get_fraction(format, "framerate", &rateN, &rateD) && rateN > 0 && rateD > 0
            ? double(rateN) / rateD
            : 30;
    const bool jpeg = format && gst_structure_has_name(format, "image/jpeg");

    GstElement *videoTee = nullptr;
    GstElement *audioTee = nullptr;
    // Failures to build or link these elements become the user's sentence. A MediaError from
    // makeSource above passes to the caller unchanged.
    try {
        GstElement *cameraFormat = MediaPipeline::addTo(pipeline, "capsfilter");
        setCaps(cameraFormat, chosen);
        MediaPipeline::link({camera, cameraFormat});
        GstElement *decoded = cameraFormat;
        if (jpeg) {
            decoded = MediaPipeline::addTo(pipeline, "jpegdec");
            MediaPipeline::link({cameraFormat, decoded});
        }
        GstElement *convert = MediaPipeline::addTo(pipeline, "videoconvert");
        GstElement *pictures = MediaPipeline::addTo(pipeline, "capsfilter");
        GstCaps *i420 = gst_caps_from_string("video/x-raw,format=I420");
        setCaps(pictures, i420);
        gst_caps_unref(i420);
        videoTee = MediaPipeline::addTo(pipeline, "tee");
        g_object_set(videoTee, "allow-not-linked", TRUE, nullptr);
        GstElement *previewQueue = MediaPipeline::addTo(pipeline, "queue");
        // A full queue drops its oldest picture instead of blocking. A slow preview thus cannot
        // hold up the tee, and with it the take.
        gst_util_set_object_arg(G_OBJECT(previewQueue), "leaky", "downstream");
        g_object_set(previewQueue, "max-size-buffers", 2u, nullptr);
        GstElement *preview = PreviewFeed::makeAppSink(m_preview);
        gst_bin_add(pipeline, preview);
        MediaPipeline::link({decoded, convert, pictures, videoTee, previewQueue, preview});

        GstElement *audioConvert = MediaPipeline::addTo(pipeline, "audioconvert");
        GstElement *resample = MediaPipeline::addTo(pipeline, "audioresample");
        audioTee = MediaPipeline::addTo(pipeline, "tee");
        // Without a take this tee has no output at all. It would otherwise report "not linked"
        // upstream and the microphone would stop with an error.
        g_object_set(audioTee, "allow-not-linked", TRUE, nullptr);
        MediaPipeline::link({microphone, audioConvert, resample, audioTee});
    } catch (const MediaError &) {
        gst_caps_unref(chosen);
        throw DudidirError::invalid(CameraMessages::unavailable());
    }
    gst_caps_unref(chosen);
    // Checked before the devices start, so a machine that lacks an encoder or the muxer fails here
    // and not at the first take.
    if (!MediaPipeline::hasElement("x264enc") || !MediaPipeline::hasElement("qtmux") ||
        !MediaPipeline::hasElement(AacEncoder::factory()))
        throw DudidirError::invalid(CameraMessages::cannotRecord());

    GstStateChangeReturn state = gst_element_set_state(media->pipeline(), GST_STATE_PLAYING);
    // The change usually goes on in the background, so its result is awaited; one still pending at
    // the limit counts as not started. Live sources answer NO_PREROLL, which is a success.
    if (state != GST_STATE_CHANGE_FAILURE)
        state = gst_element_get_state(media->pipeline(), nullptr, nullptr, startLimit);
    GstBus *bus = gst_element_get_bus(media->pipeline());
    bool refused = false;
    bool started = state == GST_STATE_CHANGE_SUCCESS || state == GST_STATE_CHANGE_NO_PREROLL;
    // From here on the bus hands messages on as they are posted; those posted while starting are read here.
    m_events = std::make_shared<const Events>(events);
    // The handler is set before the queue is emptied, so an error posted in between reaches one or
    // the other and is not lost.
    gst_bus_set_sync_handler(bus, onMessage, new SharedEvents(m_events), freeEvents);
    while (GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        // One refusal among several errors is enough to choose the permission sentence, whatever
        // the order in which they were posted.
        refused = refused || failureOf(message).notAuthorized;
        started = false;
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    if (!started) {
        media->stop();
        throw DudidirError::invalid(refused ? CameraMessages::permission() : CameraMessages::unavailable());
    }
    // The probes sit on the tees' inputs, where they see the end of a device's stream. The end of
    // a take does not pass here, because it is sent straight into the take's branch.
    for (GstElement *tee : {videoTee, audioTee}) {
        GstPad *pad = gst_element_get_static_pad(tee, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, watchEnd, new SharedEvents(m_events),
                          freeEvents);
        gst_object_unref(pad);
    }
    // Stored only after everything succeeded, since m_media is what startTake tests. The tee
    // pointers are borrowed from this pipeline.
    m_media = std::move(media);
    m_videoTee = videoTee;
    m_audioTee = audioTee;
}

void CaptureSession::stop() {
    // The take's pads must be released while the tees still exist, so the branch goes before the
    // pipeline.
    removeTake();
    m_media.reset();
    m_videoTee = m_audioTee = nullptr;
}

void CaptureSession::startTake(int number, const QString &path) {
    if (!m_media)
        throw MediaError(QStringLiteral("The camera is not running."));
    // A leftover take is removed without waiting for its file to be finished.
    removeTake();

    auto take = std::make_unique<Take>();
    take->number = number;
    const QByteArray name = takePrefix + QByteArray::number(number);
    // Our own reference keeps the bin alive apart from the pipeline's, until removeTake gives it
    // up.
    take->bin = GST_ELEMENT(gst_object_ref_sink(gst_bin_new(name.constData())));
    // The pipeline reports an end of stream only when all its sinks have ended, and the preview
    // goes on. Forwarding lets the file sink's own end through.
    g_object_set(take->bin, "message-forward", TRUE, nullptr);
    GstBin *bin = GST_BIN(take->bin);
    try {
        GstElement *videoQueue = MediaPipeline::addTo(bin, "queue");
        setQueueLength(videoQueue, GST_SECOND);
        // Two seconds' worth of pictures: at 29.97 a second, 59.94 is rounded to 60.
        const H264Encoder::Elements encoder =
            H264Encoder::addLive(bin, unsigned(std::lround(2 * m_frameRate)));
        // The sound waits here while the pictures pass through the encoder.
        GstElement *audioQueue = MediaPipeline::addTo(bin, "queue");
        setQueueLength(audioQueue, 3 * GST_SECOND);
        GstElement *audioConvert = MediaPipeline::addTo(bin, "audioconvert");
        GstElement *aac = MediaPipeline::addTo(bin, AacEncoder::factory());
        GstElement *mux = MediaPipeline::addTo(bin, "qtmux");
        GObjectClass *muxClass = G_OBJECT_GET_CLASS(mux);
        // Both properties must exist or neither is set; the movie is then not fragmented and
        // becomes readable only once it is finished.
        if (g_object_class_find_property(muxClass, "fragment-duration") &&
            g_object_class_find_property(muxClass, "fragment-mode")) {
            g_object_set(mux, "fragment-duration", guint(fragmentMilliseconds), nullptr);
            gst_util_set_object_arg(G_OBJECT(mux), "fragment-mode", "first-moov-then-finalise");
        }
        GstElement *file = MediaPipeline::addTo(bin, "filesink");
        // Without sync, data is written as it arrives and not at its clock time. Without async,
        // the new sink does not make the running pipeline wait for its first buffer.
        g_object_set(file, "location", QFile::encodeName(path).constData(), "sync", FALSE, "async", FALSE,
                     nullptr);
        MediaPipeline::link({videoQueue, encoder.encoder});
        MediaPipeline::link({encoder.profile, mux});
        MediaPipeline::link({audioQueue, audioConvert, aac, mux});
        MediaPipeline::link({mux, file});
        take->videoEntry = ghost(take->bin, videoQueue, "video");
        take->audioEntry = ghost(take->bin, audioQueue, "audio");

        GstPad *written = gst_element_get_static_pad(file, "sink");
        gst_pad_add_probe(written, GST_PAD_PROBE_TYPE_BUFFER, watchDisk,
                          new DiskWatch{number, Posix::parentFolder(path), m_events},
                          [](gpointer data) { delete static_cast<DiskWatch *>(data); });
        gst_object_unref(written);
    } catch (...) {
        // The bin is not in the pipeline yet, so dropping our reference destroys it with its
        // elements.
        gst_object_unref(take->bin);
        throw;
    }

    gst_bin_add(GST_BIN(m_media->pipeline()), take->bin);
    m_take = std::move(take);
    // The branch must run before it is linked. A buffer reaching an inactive pad would be answered
    // with "flushing", which could stop the source as well.
    if (!gst_element_sync_state_with_parent(m_take->bin)) {
        removeTake();
        throw MediaError(QStringLiteral("The recording could not start."));
    }
    m_take->videoTeePad = gst_element_request_pad_simple(m_videoTee, "src_%u");
    m_take->audioTeePad = gst_element_request_pad_simple(m_audioTee, "src_%u");
    // One link may hold while the other fails; removeTake undoes either case, and it skips pads
    // that were not granted.
    if (gst_pad_link(m_take->videoTeePad, m_take->videoEntry) != GST_PAD_LINK_OK ||
        gst_pad_link(m_take->audioTeePad, m_take->audioEntry) != GST_PAD_LINK_OK) {
        removeTake();
        throw MediaError(QStringLiteral("The recording could not start."));
    }
}

void CaptureSession::endTake() {
    if (!m_take || m_take->ending)
        return;
    m_take->ending = true;
    const std::pair<GstPad *, GstPad *> branches[] = {{m_take->videoTeePad, m_take->videoEntry},
                                                      {m_take->audioTeePad, m_take->audioEntry}};
    // Both entries need their end of stream, because the muxer finishes the file only after all
    // its inputs have ended. An idle probe may run at once on this thread or later on a streaming
    // thread, so it holds its own reference to the entry.
    for (const auto &[teePad, entry] : branches) {
        if (teePad)
            gst_pad_add_probe(teePad, GST_PAD_PROBE_TYPE_IDLE, unlinkAndEnd, gst_object_ref(entry),
                              gst_object_unref);
        else
            gst_pad_send_event(entry, gst_event_new_eos());
    }
}

void CaptureSession::removeTake() {
    if (!m_take)
        return;
    // Only starts the ending. The next line stops the branch at once, so for a complete file the
    // caller must have seen takeEnded before calling this.
    endTake();
    gst_element_set_state(m_take->bin, GST_STATE_NULL);
    const std::pair<GstElement *, GstPad *> teePads[] = {{m_videoTee, m_take->videoTeePad},
                                                         {m_audioTee, m_take->audioTeePad}};
    for (const auto &[tee, pad] : teePads) {
        if (!pad)
            continue;
        // Releasing takes the pad off the tee; the reference obtained with the request is dropped
        // separately.
        gst_element_release_request_pad(tee, pad);
        gst_object_unref(pad);
    }
    if (GST_OBJECT_PARENT(m_take->bin))
        gst_bin_remove(GST_BIN(GST_OBJECT_PARENT(m_take->bin)), m_take->bin);
    // The last reference goes only after the bin is in NULL and out of the pipeline, as GStreamer
    // requires of an element being destroyed.
    gst_object_unref(m_take->bin);
    m_take.reset();
}
