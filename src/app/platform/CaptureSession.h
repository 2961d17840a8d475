#pragma once

#include "CaptureDevices.h"

#include <QString>

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <optional>

class MediaPipeline;
class VideoPreview;

// The live capture behind the camera of takes: one GStreamer pipeline that runs the camera and the
// microphone, shows the picture in a VideoPreview, and records one take at a time into a QuickTime movie
// (H.264 and AAC) through a branch that is added to the running pipeline for the take and removed after it.
// Every member runs on the camera's capture thread, one call at a time; what the pipeline reports from its
// own threads arrives through Events, which must hand it on to where it is handled.
class CaptureSession {
public:
    struct Events {
        // The take's movie file is complete (no error), or it was cut short (the failure's description).
        std::function<void(int take, std::optional<QString> error)> takeEnded;
        // The camera or microphone failed or went away while the session ran.
        std::function<void(QString error)> failed;
        // The volume of the take's file has less free space left than a recording may leave.
        std::function<void(int take)> diskLow;
    };

    // A recording stops before the free space of its volume drops below this.
    static constexpr qint64 minimumFreeSpace = 268435456;
    // The movie is written in fragments this long, so that a recording cut short stays readable up to its
    // last whole fragment; a finished file is made whole again.
    static constexpr unsigned fragmentMilliseconds = 5000;

    explicit CaptureSession(VideoPreview *preview);
    ~CaptureSession();
    CaptureSession(const CaptureSession &) = delete;
    CaptureSession &operator=(const CaptureSession &) = delete;

    // Builds the pipeline for the found camera and microphone and starts it; a running one is stopped first.
    // Throws DudidirError with the user's sentence, or MediaError when a source cannot be made.
    void configure(const CaptureDevices &devices, const CaptureDevices::Found &found, const Events &events);
    // Stops the pipeline, with a take's branch if one is left; the next configure builds it afresh.
    void stop();

    // Starts recording into `path` as take number `take`. Throws MediaError when the branch cannot start; a
    // file that cannot be written is also reported through takeEnded.
    void startTake(int take, const QString &path);
    // Lets no more pictures and sound into the take's branch and ends its streams, so that the muxer finishes
    // the file; takeEnded follows. Does nothing without a take or when it is already ending.
    void endTake();
    // Removes the take's branch once it ended or failed, which closes its file.
    void removeTake();

private:
    struct Take;

    std::unique_ptr<MediaPipeline> m_media;
    VideoPreview *m_preview;
    GstElement *m_videoTee = nullptr;
    GstElement *m_audioTee = nullptr;
    double m_frameRate = 30;
    std::shared_ptr<const Events> m_events;
    std::unique_ptr<Take> m_take;
};
