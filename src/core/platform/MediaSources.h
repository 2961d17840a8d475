#pragma once

#include <QImage>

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

    // Whether this user may use the cameras: false when the machine has video devices and none of them may be
    // opened by this user. Test sources are always allowed.
    bool cameraAllowed() const;
    // The same for the microphones.
    bool microphoneAllowed() const;

    // A new, floating live source that shows one picture over and over, like a camera held still in front
    // of it. Throws MediaError when a needed plugin is missing.
    static GstElement *makePictureSource(const QImage &picture);

private:
    Kind m_kind;
};
