#pragma once

// The AAC encoder every movie's sound uses: FFmpeg's where it is installed, otherwise VisualOn's.
namespace AacEncoder {

// The element factory's name.
const char *factory();

} // namespace AacEncoder
