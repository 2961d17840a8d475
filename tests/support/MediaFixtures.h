#pragma once

#include "MediaInfo.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// Movie files made at test time with GStreamer's test sources; nothing but tiny images is committed.
namespace MediaFixtures {

struct Movie {
    double seconds = 1; // picture length; 0 writes no picture at all
    int width = 1280;
    int height = 720;
    // videotestsrc pattern; "solid-color" paints `colour`.
    QString pattern = QStringLiteral("smpte");
    QColor colour = Qt::green;
    int audioTracks = 0;
    double audioSeconds = -1; // sound length; -1 follows the picture
    double frequency = 440;
    QString pixelAspect = QStringLiteral("1/1");
};

// Writes an MPEG-4 file (H.264, AAC). Fails the calling test through QVERIFY-style exceptions on error.
void write(const QString &path, const Movie &movie);
// The movie at `path` as the discoverer reads it; nothing, with the reason given as a warning, when it cannot
// be read, so that the calling test fails there instead of the exception ending the whole test program.
std::optional<MediaInfo> probe(const QString &path);

// Marks the first track as recorded turned by 90° clockwise, the way phones store portrait video: the picture
// stays as encoded and the track header carries the rotation.
void rotateFirstTrack(const QString &path);
// Decodes one sound track (0-based) and returns the time in seconds of its first sample louder than -40 dBFS,
// or -1 when it stays silent.
double firstSoundAt(const QString &path, int track);
// A one-page PDF document showing `text`.
QByteArray pdf(const QString &text);
// Mean colour of a small square around (x, y).
QColor colourAround(const QImage &image, int x, int y, int radius = 3);
// Whether two colours are within `tolerance` on every channel.
bool near(const QColor &a, const QColor &b, int tolerance = 24);

} // namespace MediaFixtures
