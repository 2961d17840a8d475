#pragma once

#include <QImage>
#include <QString>

// Decodes single pictures from a movie file with GStreamer, upright (the stream's orientation tag applied).
namespace VideoFrames {

// The frame shown at `seconds` (the first frame for 0), as an RGB image. Throws MediaError when the file
// cannot be decoded or holds no video.
QImage frameAt(const QString &path, double seconds);

} // namespace VideoFrames
