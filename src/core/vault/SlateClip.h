#pragma once

#include "CancellationToken.h"

#include <QImage>
#include <QString>

// Encodes a still picture as a two-second H.264 MPEG-4 clip: 60 identical frames at 30 fps, presented at 0/30
// to 59/30 and ending at 2 s. The picture is converted once and the same frame memory is sent for every
// frame.
namespace SlateClip {

// Throws DudidirError::invalid with the clip sentences, MediaError with GStreamer's message, or
// MediaError::cancelled(). A failure leaves no file at `file`.
void encode(const QImage &image, const QString &file, const CancellationToken &cancel);

} // namespace SlateClip
