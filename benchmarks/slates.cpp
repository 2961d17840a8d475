// Renders a take framed by its slates and compares the time with the unavoidable part of that work: decoding
// the same recording and encoding it again with the same encoder settings into MPEG-4. Prints the peak
// resident memory of the process during each.
#include "CancellationToken.h"
#include "H264Encoder.h"
#include "MediaPipeline.h"
#include "PeakMemory.h"
#include "RecordingSlates.h"
#include "Text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Runs a pipeline given in gst-launch syntax and blocks the caller until it ends. The outcome is
// only noted when the message arrives, and the exception is thrown after the bus, message and
// pipeline have been released, so a failure leaks nothing.
void runDescription(const QString &description) {
    MediaPipeline::initialize();
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // There is no time limit: the wait ends only with end of stream or an error, and other
    // messages on the bus are dropped meanwhile.
    GstMessage *message = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
    gst_message_unref(message);
    gst_object_unref(bus);
    // GStreamer requires an element to be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (failed)
        throw std::runtime_error("the source could not be made");
}

// What linkDecoded needs to route the decoder's pads. It lives on the stack of reencode, which
// passes its address to the signal, so it must stay in scope until the pipeline has ended.
struct Floor {
    MediaPipeline *media;
    GstElement *video;
    GstElement *audio;
};

// Runs for each pad the decoder exposes and joins it to the matching queue. The caps name decides:
// "video/x-raw" goes to the video queue, and anything without the "video/" prefix goes to the
// audio queue. That suffices for the source made in main, which has one stream of each kind.
void linkDecoded(GstElement *, GstPad *pad, gpointer data) {
    auto *floor = static_cast<Floor *>(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const bool video = g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "video/");
    // The name compared above belongs to the caps, so they are released only after the comparison.
    gst_caps_unref(caps);
    // Returns a new reference to the pad, hence the unref after linking.
    GstPad *target = gst_element_get_static_pad(video ? floor->video : floor->audio, "sink");
    gst_pad_link(pad, target);
    gst_object_unref(target);
}

// Decode and re-encode with the render's encoder settings: the floor the render cannot go below.
void reencode(const QString &source, const QString &output) {
    MediaPipeline media;
    // Each branch starts with a queue and so runs on its own thread. The muxer waits for data from
    // both streams; without the queues one branch could hold up the decoder while the muxer still
    // needs the other.
    Floor floor{&media, media.add("queue"), media.add("queue")};
    GstElement *file = media.add("filesrc");
    g_object_set(file, "location", QFile::encodeName(source).constData(), nullptr);
    GstElement *decode = media.addDecoder();
    // Only the file can be linked to the decoder now. The decoder's output pads appear once it has
    // recognised the streams, and linkDecoded completes the chain then.
    MediaPipeline::link({file, decode});
    const H264Encoder::Elements encoder = H264Encoder::add(media);
    GstElement *mux = media.add("mp4mux");
    GstElement *sink = media.add("filesink");
    g_object_set(sink, "location", QFile::encodeName(output).constData(), nullptr);
    MediaPipeline::link({floor.video, media.add("videoconvert"), encoder.encoder});
    // The video chain goes in at encoder.encoder above and comes out at encoder.profile here.
    MediaPipeline::link({encoder.profile, mux, sink});
    GstElement *aac = media.add("avenc_aac");
    // The value is parsed from text into the property's own type, so its integer width need not
    // match here; it is 256 kbit/s.
    gst_util_set_object_arg(G_OBJECT(aac), "bitrate", "256000");
    // Naming the same mux again gives it a second input, so both streams end up in one file.
    MediaPipeline::link({floor.audio, media.add("audioconvert"), media.add("audioresample"), aac, mux});
    // Must come before start, or a pad could appear with no handler to link it.
    g_signal_connect(decode, "pad-added", G_CALLBACK(linkDecoded), &floor);
    media.start();
    // Blocks until the file is finished; nothing cancels this fresh token.
    media.waitForEnd(CancellationToken());
}

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform plugin while constructing the application object, so this has to be
    // set first. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mp4"));
    // Both streams last 60 seconds: 1800 frames at 30 per second, and 1800 buffers of 1600 samples
    // at 48000 per second. The muxer is named in the first branch, and the two others join it
    // through "mux.".
    runDescription(QStringLiteral("mp4mux name=mux ! filesink location=\"%1\" "
                                  "videotestsrc num-buffers=1800 pattern=ball ! "
                                  "video/x-raw,format=I420,width=1920,height=1080,framerate=30/1 ! "
                                  "x264enc bframes=0 speed-preset=ultrafast ! mux. "
                                  "audiotestsrc num-buffers=1800 samplesperbuffer=1600 ! "
                                  "audio/x-raw,rate=48000,channels=2 ! avenc_aac ! mux.")
                       .arg(source));

    Take take(QStringLiteral("T1"), QStringLiteral("P1"), QStringLiteral("A1"),
              QStringLiteral("Ada Lovelace"), QStringLiteral("Countess"), 1, 60, QStringLiteral("take.mov"),
              Text::newUuid());
    take.slate = RecordingSlate(QStringLiteral("The Engine"), QStringLiteral("Analytical Casting"),
                                QStringLiteral("Studio 4"), QStringLiteral("2026-03-04"), std::nullopt);

    // Bytes in 2^20, so the figures printed as MB are in units of 1,048,576 bytes.
    constexpr double megabyte = 1048576;
    QElapsedTimer timer;
    // Reset after the source was made, so that generating it does not count towards the floor's
    // peak.
    PeakMemory::reset();
    timer.start();
    // The time includes building the pipeline and tearing it down, since both happen inside the
    // call.
    reencode(source, dir.filePath(QStringLiteral("floor.mp4")));
    const double floorSeconds = timer.nsecsElapsed() / 1e9;
    const double floorPeak = double(PeakMemory::peak()) / megabyte;

    // A second reset keeps the floor's peak out of the render's figure.
    PeakMemory::reset();
    timer.restart();
    RecordingSlates::renderBlocking(source, take, dir.filePath(QStringLiteral("framed.mp4")), std::nullopt,
                                    CancellationToken());
    const double renderSeconds = timer.nsecsElapsed() / 1e9;
    const double renderPeak = double(PeakMemory::peak()) / megabyte;

    std::printf("reencode_seconds %.2f\n", floorSeconds);
    std::printf("reencode_peak_memory_MB %.0f\n", floorPeak);
    std::printf("render_seconds %.2f\n", renderSeconds);
    std::printf("render_peak_memory_MB %.0f\n", renderPeak);
    // Above 1 the render is slower than the floor: 12 s against 10 s prints 1.20.
    std::printf("render_vs_reencode %.2f\n", renderSeconds / floorSeconds);
    return 0;
}
