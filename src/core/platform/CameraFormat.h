#pragma once

#include <gst/gst.h>

// Which of a camera's picture formats a take is recorded in: full HD (1920×1080) when the camera can deliver
// it at a frame rate fit for video, otherwise the largest picture it delivers at such a rate, near 30 frames
// a second, uncompressed pictures before JPEG ones of the same size and rate.
namespace CameraFormat {

// Frame rates below this many frames a second look jerky; a format that reaches it wins over a larger one.
inline constexpr int smoothFrameRate = 24;

// Fixed caps (media type, width, height, frame rate, and the pixel format where the camera names one) for a
// capsfilter after the camera; any caps when `available` offers no raw or JPEG video. Returns a new
// reference.
GstCaps *choose(const GstCaps *available);

} // namespace CameraFormat
