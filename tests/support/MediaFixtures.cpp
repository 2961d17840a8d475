/*
 * Makes media for tests and measures it. write() composes a GStreamer pipeline as text and run()
 * plays it to its end, throwing when it fails; rotateFirstTrack() then patches such a finished
 * file in place. The reading side decodes a track to find its first sound, averages pixels to
 * compare colours with a tolerance, or probes a file, where a failure becomes an empty result.
 * PDFs are painted in memory and touch no file.
 */
#include "MediaFixtures.h"

#include "MediaError.h"
#include "MediaPipeline.h"
#include "MediaProbe.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QtEndian>

#include <gst/app/gstappsink.h>

#include <cmath>
#include <stdexcept>

namespace {

void run(const QString &description) {
    MediaPipeline::initialize();
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    // Both are checked because gst_parse_launch() can report an error and still return a partly
    // built pipeline.
    if (!pipeline || error) {
        const QString text = error ? QString::fromUtf8(error->message) : description;
        g_clear_error(&error);
        throw std::runtime_error(text.toStdString());
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Blocks for up to two minutes; no message means the time ran out. The end of the stream has
    // to be awaited because mp4mux completes the file only then.
    GstMessage *message = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // Collected here and thrown last, so that the message, the bus and the pipeline are released
    // after a failure too.
    QString failure;
    if (!message)
        failure = QStringLiteral("fixture pipeline timed out");
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        failure = MediaPipeline::errorText(message);
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // GStreamer requires an element to be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
}

} // namespace

void MediaFixtures::write(const QString &path, const Movie &movie) {
    QString description = QStringLiteral("mp4mux name=mux ! filesink location=\"%1\" ").arg(path);
    // Zero seconds leaves the video branch out, which gives a movie with sound only.
    if (movie.seconds > 0) {
        // At 30 frames a second, 2.5 seconds become 75 buffers.
        QString source = QStringLiteral("videotestsrc num-buffers=%1 pattern=%2")
                             .arg(std::lround(movie.seconds * 30))
                             .arg(movie.pattern);
        // rgba() puts alpha first, so opaque red is written as 0xffff0000; the padding keeps all
        // eight digits when alpha is small.
        if (movie.pattern == QStringLiteral("solid-color"))
            source +=
                QStringLiteral(" foreground-color=0x%1").arg(movie.colour.rgba(), 8, 16, QLatin1Char('0'));
        description +=
            QStringLiteral("%1 ! video/x-raw,format=I420,width=%2,height=%3,framerate=30/1,"
                           "pixel-aspect-ratio=%4 ! x264enc bframes=0 speed-preset=ultrafast ! mux. ")
                .arg(source)
                .arg(movie.width)
                .arg(movie.height)
                .arg(movie.pixelAspect);
    }
    // A negative length means as long as the picture; zero is a length of its own.
    const double audioSeconds = movie.audioSeconds < 0 ? movie.seconds : movie.audioSeconds;
    // 1600 samples at 48000 a second last 1/30 second, so 2 seconds take 60 buffers. Tracks differ
    // by ear and by layout: with a frequency of 440 the first is mono at 440 Hz, the second stereo
    // at 880 Hz.
    for (int track = 0; track < movie.audioTracks; ++track)
        description += QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=1600 freq=%2 volume=0.5 "
                                      "! audio/x-raw,rate=48000,channels=%3 ! voaacenc ! mux. ")
                           .arg(std::lround(audioSeconds * 30))
                           .arg(movie.frequency * (track + 1))
                           .arg(track + 1);
    run(description);
}

void MediaFixtures::rotateFirstTrack(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open fixture");
    QByteArray bytes = file.readAll();
    // Finds the box's type field, which the four added below step over: with the type at byte
    // 1000, the matrix fills bytes 1044 to 1079.
    const qsizetype header = bytes.indexOf("tkhd");
    if (header < 0)
        throw std::runtime_error("fixture has no track header");
    // Version 0 track header: the 3×3 matrix follows 40 bytes after the box type.
    const quint32 matrix[9] = {0, 0x10000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};
    // The entries are big-endian fixed point: 0x10000 is 1, 0xFFFF0000 is -1, and the last one is
    // 1 in its own 2.30 format. A point (x, y) goes to (-y, x), a quarter turn clockwise.
    for (int i = 0; i < 9; ++i)
        qToBigEndian(matrix[i], bytes.data() + header + 4 + 40 + 4 * i);
    // The length is unchanged, so the offsets stored elsewhere in the file stay valid.
    file.seek(0);
    file.write(bytes);
}

// Gives the time in seconds of the first audible sample of one audio track, or -1 when none is
// found. The pipeline converts to mono floats, so an index in the buffer is also a count of
// sampling moments; sync=false decodes without waiting for playback time.
double MediaFixtures::firstSoundAt(const QString &path, int track) {
    MediaPipeline::initialize();
    const QString description =
        QStringLiteral(
            "filesrc location=\"%1\" ! qtdemux name=demux demux.audio_%2 ! decodebin ! audioconvert "
            "! audio/x-raw,format=F32LE,channels=1,layout=interleaved ! appsink name=out sync=false")
            .arg(path)
            .arg(track);
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    double found = -1;
    // Null ends the loop, either at the end of the stream or after 20 seconds without a sample.
    while (GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 20 * GST_SECOND)) {
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        GstStructure *format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        int rate = 48000;
        gst_structure_get_int(format, "rate", &rate);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        const auto *samples = reinterpret_cast<const float *>(map.data);
        const gsize count = map.size / sizeof(float);
        // Values up to 0.01 of full scale pass as silence. In a buffer that starts at 0.5 seconds,
        // a hit at index 4800 with a rate of 48000 gives 0.6.
        for (gsize i = 0; i < count && found < 0; ++i)
            if (std::fabs(samples[i]) > 0.01f)
                found = double(GST_BUFFER_PTS(buffer)) / GST_SECOND + double(i) / rate;
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        if (found >= 0)
            break;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return found;
}

// Averages a square of pixels, which evens out compression noise: radius 2 takes 25 points. The
// radius must not be negative and the image not empty.
QColor MediaFixtures::colourAround(const QImage &image, int x, int y, int radius) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            // Points beyond the edge fall back on the nearest edge pixel, which then counts more
            // than once.
            const QPoint point(std::clamp(x + dx, 0, image.width() - 1),
                               std::clamp(y + dy, 0, image.height() - 1));
            const QColor colour = image.pixelColor(point);
            r += colour.red();
            g += colour.green();
            b += colour.blue();
            ++n;
        }
    return QColor(int(r / n), int(g / n), int(b / n));
}

// Each channel is judged by itself and the tolerance is inclusive; alpha plays no part.
bool MediaFixtures::near(const QColor &a, const QColor &b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QByteArray MediaFixtures::pdf(const QString &text) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter, then the writer, before the buffer is read: the
        // closing part of the PDF is written only when painting ends.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        // Legible where a page shows it: 14-point type an inch from the page's edges.
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        // The resolution is in dots per inch, so this number of painter units is one inch.
        const int inch = writer.resolution();
        painter.drawText(
            QRect(inch, inch, painter.device()->width() - 2 * inch, painter.device()->height() - 2 * inch),
            Qt::TextWordWrap, text);
    }
    return buffer.data();
}

std::optional<MediaInfo> MediaFixtures::probe(const QString &path) {
    try {
        return MediaProbe::inspect(path);
    } catch (const std::exception &error) {
        // The warning keeps the reason, which the empty result cannot carry.
        qWarning("%s cannot be read as a movie: %s", qPrintable(path), error.what());
    }
    return std::nullopt;
}
