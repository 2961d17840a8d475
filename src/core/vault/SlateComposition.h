#pragma once

#include "CancellationToken.h"
#include "MediaInfo.h"

#include <QList>
#include <QString>

// Lays movie files one after another on a 1920×1080, 30 fps timeline and writes one MPEG-4 file (H.264 and
// AAC): each segment turned upright, scaled to fit (enlarging allowed) and centred between black bars; the
// sound of one chosen segment, each of its tracks on its own output track, placed where that segment starts
// and cut to its length. Segment times follow their reported lengths, so a picture shorter than its file
// leaves black until the next segment starts.
namespace SlateComposition {

struct Segment {
    QString path;
    MediaInfo info;
};

// Throws MediaError with GStreamer's message, MediaError::cancelled(), or DudidirError::invalid when this
// machine lacks the encoders. `soundOf` is the index of the segment whose audio tracks are kept.
void write(const QList<Segment> &segments, qsizetype soundOf, const QString &file,
           const CancellationToken &cancel);

} // namespace SlateComposition
