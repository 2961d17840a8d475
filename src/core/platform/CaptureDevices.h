#pragma once

#include "MediaSources.h"

#include <QString>

#include <gst/gst.h>

#include <memory>
#include <optional>

// Finds the camera and microphone that takes are recorded with and makes their source elements. On a real
// machine GStreamer's device monitor lists them (V4L2 or PipeWire cameras, PulseAudio or ALSA microphones)
// and the default is the one the sound or video server marks as its default, else the first listed. With test
// sources the camera and microphone are GStreamer's moving colour bars and tone. Tests derive from it to act
// out a machine without devices, or one whose devices this user may not open.
class CaptureDevices {
public:
    struct Device {
        enum class Role { camera, microphone };
        Role role = Role::camera;
        QString name;
        // The monitor's device; none for a test source.
        std::shared_ptr<GstDevice> device;
    };
    struct Found {
        std::optional<Device> camera;
        std::optional<Device> microphone;
        // A camera or microphone is present that this user lacks the rights to open.
        bool refused = false;
    };

    explicit CaptureDevices(MediaSources::Kind kind)
        : m_sources(kind) {}
    virtual ~CaptureDevices() = default;

    MediaSources::Kind kind() const { return m_sources.kind(); }

    // The default camera and microphone. It probes the hardware and may take a moment: never call it on the
    // main thread.
    virtual Found find() const;
    // A new, floating source element for a found device; throws MediaError when it cannot be made.
    virtual GstElement *makeSource(const Device &device) const;
    // The picture formats a found camera offers (a new reference).
    virtual GstCaps *formats(const Device &camera) const;

private:
    MediaSources m_sources;
};
