#pragma once

#include "MediaPipeline.h"

// The H.264 encoder every finished movie uses: x264 at constant quality 18 (visually lossless; the encoder's
// quality mode rather than a bit rate), High profile, and no B-frames so that the first frame is presented at
// time zero and frame times stay exact. Its threads and look-ahead are bounded, so that its memory does not
// grow with the machine's cores.
namespace H264Encoder {

// Adds "x264enc ! capsfilter(High profile)" to the pipeline; link into the first, out of the second.
struct Elements {
    GstElement *encoder;
    GstElement *profile;
};
Elements add(MediaPipeline &media);
// The same encoder for pictures that arrive live from a camera, added to a bin: a faster search that keeps
// pace with the camera at the same quality, and a key frame at least every `keyFrameInterval` frames so that
// a recording cut short stays readable up to its last whole fragment.
Elements addLive(GstBin *bin, unsigned keyFrameInterval);

} // namespace H264Encoder
