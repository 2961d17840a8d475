#pragma once

#include "MediaInfo.h"

#include <QString>

// Reads a media file's length and streams with GStreamer's discoverer, without playing it.
namespace MediaProbe {

// Throws MediaError with the discoverer's message when the file cannot be read as media.
MediaInfo inspect(const QString &path);

} // namespace MediaProbe
