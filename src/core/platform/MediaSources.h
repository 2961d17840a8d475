#pragma once

#include <gst/gst.h>

// Chooses where pictures and sound come from: the machine's camera and microphone, or GStreamer's test
// sources (moving colour bars and a tone) so that recording can run on machines without devices, in tests and
// in CI.
class MediaSources {
public:
    enum class Kind { devices, test };

    explicit MediaSources(Kind kind)
        : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // A new, floating source element; throws MediaError when no suitable plugin is installed.
    GstElement *makeVideoSource() const;
    GstElement *makeAudioSource() const;

private:
    Kind m_kind;
};
