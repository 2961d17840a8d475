/*
 * Builds and runs one GStreamer pipeline: each segment has its own source, decoder and scaling
 * branch into a shared compositor, and the chosen segment's tracks pass through mixers and
 * encoders into the same muxer. Segments are placed in time by shifting pad offsets, not by
 * rewriting buffers. Decoder outputs do not exist while the graph is laid out, so each segment
 * records its waiting queues in a SegmentInputs, and the decoder's callbacks join streams to them
 * once the pipeline runs. The graph must therefore be complete before it is started.
 */
#include "SlateComposition.h"

#include "AacEncoder.h"
#include "DudidirError.h"
#include "H264Encoder.h"
#include "MediaError.h"
#include "MediaPipeline.h"

#include <QFile>
#include <QThread>

#include <gst/audio/audio.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr int audioRate = 48000;

// Rounds to the nearest nanosecond instead of truncating: 1.5 s becomes 1500000000.
GstClockTime clockTime(double seconds) {
    return GstClockTime(std::llround(seconds * GST_SECOND));
}

void setCaps(GstElement *filter, const QString &caps) {
    GstCaps *parsed = gst_caps_from_string(caps.toUtf8().constData());
    g_object_set(filter, "caps", parsed, nullptr);
    // The property holds its own reference to the caps, so the one from parsing is released here.
    gst_caps_unref(parsed);
}

GstElement *addQueue(MediaPipeline &media) {
    // A limit of 0 switches that limit off, so the count of two buffers alone decides when the
    // queue blocks the decoder.
    GstElement *queue = media.add("queue");
    // Decoded 1080p frames are large: keep only a few in flight per branch.
    g_object_set(queue, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time", guint64(0), nullptr);
    return queue;
}

// Where the decoded streams of one file go: its first picture stream to `video`, its n-th sound stream to
// `audios[n]` (when kept), anything else to a sink that discards it.
struct SegmentInputs {
    GstElement *pipeline = nullptr;
    GstElement *video = nullptr;
    QList<GstElement *> audios;
    // Guards the fields below, which the decoder's callbacks change from GStreamer's threads.
    std::mutex mutex;
    bool videoLinked = false;
    // Counts the sound streams seen so far, discarded ones included; it is the index of the next
    // one.
    qsizetype audioCount = 0;
    // Holds an element only after its link succeeded, so a queue whose link failed still counts as
    // unfed in onNoMorePads.
    QList<GstElement *> linked;
};

void discard(SegmentInputs *inputs, GstPad *pad) {
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    // Without async the sink does not hold up the pipeline's state change while waiting for a
    // first buffer, and without sync it swallows data as fast as it comes.
    g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(inputs->pipeline), sink);
    // An element added to a pipeline already under way does not follow its state by itself and
    // would accept no data.
    gst_element_sync_state_with_parent(sink);
    GstPad *target = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, target);
    gst_object_unref(target);
}

void linkTo(SegmentInputs *inputs, GstPad *pad, GstElement *element) {
    GstPad *target = gst_element_get_static_pad(element, "sink");
    if (gst_pad_link(pad, target) == GST_PAD_LINK_OK)
        inputs->linked.append(element);
    gst_object_unref(target);
}

void onPadAdded(GstElement *, GstPad *pad, gpointer data) {
    auto *inputs = static_cast<SegmentInputs *>(data);
    // A new pad may not have fixed its format yet; what it could produce then tells picture from
    // sound just as well.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const QByteArray type = caps ? QByteArray(gst_structure_get_name(gst_caps_get_structure(caps, 0))) : "";
    if (caps)
        gst_caps_unref(caps);
    const std::lock_guard lock(inputs->mutex);
    if (type.startsWith("video/") && !inputs->videoLinked && inputs->video) {
        inputs->videoLinked = true;
        linkTo(inputs, pad, inputs->video);
    } else if (type.startsWith("audio/") && inputs->audioCount < inputs->audios.size()) {
        // With two queues waiting, the first sound stream takes audios[0], the second audios[1],
        // and a third is discarded. Segments whose sound is not kept have an empty list, so all
        // their sound is discarded.
        linkTo(inputs, pad, inputs->audios[inputs->audioCount++]);
    } else {
        if (type.startsWith("audio/"))
            ++inputs->audioCount;
        discard(inputs, pad);
    }
}

// A branch that never receives a stream must still end, or the mixers wait for it forever.
void onNoMorePads(GstElement *, gpointer data) {
    auto *inputs = static_cast<SegmentInputs *>(data);
    const std::lock_guard lock(inputs->mutex);
    // If two tracks were expected but the file yields one, audios[1] is missing from the linked
    // list and gets the end-of-stream event.
    QList<GstElement *> expected = inputs->audios;
    if (inputs->video)
        expected.append(inputs->video);
    for (GstElement *element : expected)
        if (!inputs->linked.contains(element))
            gst_element_send_event(element, gst_event_new_eos());
}

// Keeps only the sound that lies within [0, limit) of its file.
GstPadProbeReturn cutAt(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
    const GstClockTime limit = *static_cast<GstClockTime *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // The pad's offset shifts the stream's segment and leaves buffer stamps alone, so this time
    // can be compared with the limit without adding the segment's start.
    const GstClockTime start = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(start))
        return GST_PAD_PROBE_OK;
    // Dropping does not stop the stream: later buffers are dropped too until the file ends by
    // itself.
    if (start >= limit)
        return GST_PAD_PROBE_DROP;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    GstAudioInfo audio;
    const bool known = caps && gst_audio_info_from_caps(&audio, caps);
    if (caps)
        gst_caps_unref(caps);
    if (!known || GST_AUDIO_INFO_RATE(&audio) == 0)
        return GST_PAD_PROBE_OK;
    const gsize samples = gst_buffer_get_size(buffer) / GST_AUDIO_INFO_BPF(&audio);
    // With a limit of 2 s, a buffer starting at 1.99 s may keep 0.01 s, which is 480 samples at
    // 48000 Hz; one holding 1024 loses its last 544.
    const auto keep = gsize(gst_util_uint64_scale(limit - start, GST_AUDIO_INFO_RATE(&audio), GST_SECOND));
    // Truncating consumes the buffer and may return another, so the result must go back into the
    // probe's info.
    if (keep < samples)
        GST_PAD_PROBE_INFO_DATA(info) =
            gst_audio_buffer_truncate(buffer, GST_AUDIO_INFO_BPF(&audio), 0, gssize(keep));
    return GST_PAD_PROBE_OK;
}

// Fitting a picture into the frame: scaled uniformly to the largest size that fits, centred.
struct Placement {
    int x, y, width, height;
};

// An upright 1080×1920 picture gives k = 0.5625: the width 607.5 becomes 608, the height 1080, and
// the picture stands at x = 656, y = 0.
Placement place(const MediaInfo::Video &video) {
    const double width = video.uprightWidth();
    const double height = video.uprightHeight();
    const double k = std::min(frameWidth / width, frameHeight / height);
    // Even sizes keep the 4:2:0 chroma planes aligned with the picture.
    const int w = std::clamp(2 * int(std::lround(k * width / 2)), 2, frameWidth);
    // The lower bound keeps an extremely thin picture at two pixels instead of none.
    const int h = std::clamp(2 * int(std::lround(k * height / 2)), 2, frameHeight);
    return {(frameWidth - w) / 2, (frameHeight - h) / 2, w, h};
}

class Composer {
public:
    Composer(const QList<SlateComposition::Segment> &segments, qsizetype soundOf, const QString &file)
        : m_segments(segments)
        , m_soundOf(soundOf)
        , m_file(file) {
        // Each entry is allocated separately, so its address stays fixed for the callbacks that
        // hold a raw pointer to it.
        for (qsizetype i = 0; i < segments.size(); ++i)
            m_inputs.push_back(std::make_unique<SegmentInputs>());
    }

    void build() {
        const char *aac = AacEncoder::factory();
        // An index out of range or a chosen segment without sound gives a silent film, which needs
        // no AAC encoder.
        const bool sound =
            m_soundOf >= 0 && m_soundOf < m_segments.size() && !m_segments[m_soundOf].info.audios.isEmpty();
        if (!MediaPipeline::hasElement("x264enc") || !MediaPipeline::hasElement("mp4mux") ||
            !MediaPipeline::hasElement("compositor") || (sound && !MediaPipeline::hasElement(aac)))
            throw DudidirError::invalid(QStringLiteral("This computer could not prepare the finished take."));

        m_mux = m_media.add("mp4mux");
        GstElement *sink = m_media.add("filesink");
        g_object_set(sink, "location", QFile::encodeName(m_file).constData(), nullptr);
        MediaPipeline::link({m_mux, sink});

        GstElement *compositor = m_media.add("compositor");
        gst_util_set_object_arg(G_OBJECT(compositor), "background", "black");
        GstElement *frame = m_media.add("capsfilter");
        // Fixes the output's size and rate, which the compositor would otherwise derive from its
        // inputs.
        setCaps(frame, QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=30/1,"
                                      "pixel-aspect-ratio=1/1")
                           .arg(frameWidth)
                           .arg(frameHeight));
        const H264Encoder::Elements encoder = H264Encoder::add(m_media);
        MediaPipeline::link({compositor, frame, addQueue(m_media), encoder.encoder});
        MediaPipeline::link({encoder.profile, m_mux});

        // Lengths of 2 s and 10.5 s put the first three segments at 0, 2 and 12.5 s.
        GstClockTime cursor = 0;
        for (qsizetype i = 0; i < m_segments.size(); ++i) {
            addSegment(i, compositor, cursor, aac);
            cursor += clockTime(m_segments[i].info.duration);
        }
    }

    void run(const CancellationToken &cancel) {
        m_media.start();
        m_media.waitForEnd(cancel);
        m_media.stop();
    }

private:
    void addSegment(qsizetype index, GstElement *compositor, GstClockTime start, const char *aac) {
        const SlateComposition::Segment &segment = m_segments[index];
        SegmentInputs &inputs = *m_inputs[index];
        inputs.pipeline = m_media.pipeline();

        GstElement *source = m_media.add("filesrc");
        g_object_set(source, "location", QFile::encodeName(segment.path).constData(), nullptr);
        // A slate clip repeats one picture and decodes at once: one thread does.
        GstElement *decode = m_media.addDecoder(index == m_soundOf ? 2 : 1);
        MediaPipeline::link({source, decode});

        // The segment's info must list at least one picture stream; the first one sets the size.
        const Placement at = place(segment.info.videos.first());
        inputs.video = addQueue(m_media);
        GstElement *flip = m_media.add("videoflip");
        // Follows the orientation stored in the file, so the scaler receives the upright
        // proportions that place() worked with.
        gst_util_set_object_arg(G_OBJECT(flip), "video-direction", "auto");
        GstElement *scale = m_media.add("videoconvertscale");
        g_object_set(scale, "n-threads", guint(std::max(1, QThread::idealThreadCount())), nullptr);
        GstElement *size = m_media.add("capsfilter");
        setCaps(size, QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,pixel-aspect-ratio=1/1")
                          .arg(at.width)
                          .arg(at.height));
        MediaPipeline::link({inputs.video, flip, scale, size});
        GstPad *out = gst_element_get_static_pad(size, "src");
        // Moves the whole branch along the timeline: with a start of 2 s, the file's picture at 0
        // is shown at 2 s.
        gst_pad_set_offset(out, gint64(start));
        GstPad *in = gst_element_request_pad_simple(compositor, "sink_%u");
        g_object_set(in, "xpos", at.x, "ypos", at.y, nullptr);
        // The result is kept so that both pad references are released before a failure throws.
        const bool linked = gst_pad_link(out, in) == GST_PAD_LINK_OK;
        gst_object_unref(in);
        gst_object_unref(out);
        if (!linked)
            throw MediaError(QStringLiteral("GStreamer could not place a segment on the timeline."));

        if (index == m_soundOf) {
            // One cut serves all tracks, since they come from the same segment. It is set before
            // the pipeline starts, when the probes begin to read it.
            m_cut = clockTime(segment.info.duration);
            for (const MediaInfo::Audio &audio : segment.info.audios)
                inputs.audios.append(addSoundTrack(audio, start, aac));
        }
        // Connected last, when the queues that the callbacks look up are all in place.
        g_signal_connect(decode, "pad-added", G_CALLBACK(onPadAdded), &inputs);
        g_signal_connect(decode, "no-more-pads", G_CALLBACK(onNoMorePads), &inputs);
    }

    // One output sound track: silence until `start`, then the segment's track, cut to the segment's length.
    GstElement *addSoundTrack(const MediaInfo::Audio &audio, GstClockTime start, const char *aac) {
        // Mono and stereo keep their channel count; for any other count the caps leave it open to
        // negotiation.
        const QString channels = audio.channels >= 1 && audio.channels <= 2
                                     ? QStringLiteral(",channels=%1").arg(audio.channels)
                                     : "";
        const QString format = QStringLiteral("audio/x-raw,format=F32LE,layout=interleaved,rate=%1%2")
                                   .arg(audioRate)
                                   .arg(channels);

        GstElement *mixer = m_media.add("audiomixer");
        GstElement *silence = m_media.add("audiotestsrc");
        gst_util_set_object_arg(G_OBJECT(silence), "wave", "silence");
        const int perBuffer = audioRate / 40;
        // At 40 buffers a second, each holds 1200 samples or 25 ms: a start of 2 s needs 80
        // buffers, a start of 0 none. Both values must be int, because a variadic call does not
        // convert them to the property's type.
        g_object_set(silence, "samplesperbuffer", perBuffer, "num-buffers",
                     int(std::llround(double(start) / GST_SECOND * 40)), nullptr);
        GstElement *silenceFormat = m_media.add("capsfilter");
        setCaps(silenceFormat, format);
        MediaPipeline::link({silence, silenceFormat, mixer});

        GstElement *queue = m_media.add("queue");
        GstElement *convert = m_media.add("audioconvert");
        GstElement *resample = m_media.add("audioresample");
        GstElement *trackFormat = m_media.add("capsfilter");
        setCaps(trackFormat, format);
        MediaPipeline::link({queue, convert, resample, trackFormat});
        GstPad *out = gst_element_get_static_pad(trackFormat, "src");
        // The probe sits behind the resampler and the format filter, so it counts samples in the
        // output's rate and layout.
        gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, cutAt, &m_cut, nullptr);
        gst_pad_set_offset(out, gint64(start));
        gst_object_unref(out);
        MediaPipeline::link({trackFormat, mixer});

        // The mixer delivers 32-bit float samples; this converts them to whatever sample format
        // the encoder accepts.
        GstElement *encodeFormat = m_media.add("audioconvert");
        GstElement *encoder = m_media.add(aac);
        // The property's integer width differs between encoders; GStreamer parses the text into either.
        const int bitrate = 128000 * std::clamp(audio.channels, 1, 4);
        // Stereo gets 256000 bits per second; six channels are held at the rate for four, 512000,
        // and a reported count of 0 is treated as one.
        gst_util_set_object_arg(G_OBJECT(encoder), "bitrate", QByteArray::number(bitrate).constData());
        MediaPipeline::link({mixer, encodeFormat, encoder, m_mux});
        // The queue is the open end of the track: the caller stores it in stream order, and
        // onPadAdded links the decoder to it.
        return queue;
    }

    // Declared before the pipeline: decodebin calls back into these until the pipeline has stopped.
    std::vector<std::unique_ptr<SegmentInputs>> m_inputs;
    // The probes keep a pointer to this, so like the inputs it must outlive the pipeline.
    GstClockTime m_cut = 0;
    QList<SlateComposition::Segment> m_segments;
    qsizetype m_soundOf;
    QString m_file;
    MediaPipeline m_media;
    // Set before any segment is added, because each sound track links itself to it.
    GstElement *m_mux = nullptr;
};

} // namespace

void SlateComposition::write(const QList<Segment> &segments, qsizetype soundOf, const QString &file,
                             const CancellationToken &cancel) {
    Composer composer(segments, soundOf, file);
    composer.build();
    composer.run(cancel);
}
