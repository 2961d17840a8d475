#pragma once

#include "CancellationToken.h"

#include <QString>

#include <gst/gst.h>

#include <functional>
#include <initializer_list>
#include <optional>

// A GStreamer pipeline built in code and owned by one piece of media work. It initialises GStreamer once,
// creates and links elements (a missing plugin or a refused link is a MediaError), runs the pipeline to its
// end while watching a cancellation token, and always shuts the pipeline down when it goes away.
class MediaPipeline {
public:
    MediaPipeline();
    ~MediaPipeline();
    MediaPipeline(const MediaPipeline &) = delete;
    MediaPipeline &operator=(const MediaPipeline &) = delete;

    // Safe to call from any thread, any number of times.
    static void initialize();
    // Whether an element factory is installed (optional encoders, device sources).
    static bool hasElement(const char *factory);

    GstElement *pipeline() const { return m_pipeline; }
    // Creates an element in the pipeline; throws MediaError when its plugin is missing.
    GstElement *add(const char *factory, const char *name = nullptr);
    // The same for a bin of its own inside a pipeline (a branch added and removed while the pipeline runs).
    static GstElement *addTo(GstBin *bin, const char *factory, const char *name = nullptr);
    // Adds a decodebin whose decoders run at most `threads` threads: left to themselves they run about one
    // per core, each holding decoded frames of its own, so that memory would grow with the machine.
    GstElement *addDecoder(int threads = 2);
    // Links a chain of elements in order; throws MediaError naming the pair that would not link.
    static void link(std::initializer_list<GstElement *> chain);

    // Sets the pipeline playing; a refusal is thrown with the message GStreamer posted.
    void start();
    // Waits for end-of-stream. An error message is thrown as MediaError; a cancelled token stops the pipeline
    // and throws MediaError::cancelled(). `poll` runs between bus checks (every 50 ms) on this thread.
    void waitForEnd(const CancellationToken &cancel, const std::function<void()> &poll = {});
    // Takes an error waiting on the bus, if any, as a MediaError message.
    std::optional<QString> takeError();
    // Stops the pipeline and releases its resources (also done by the destructor).
    void stop();

    static QString errorText(GstMessage *message);

private:
    GstElement *m_pipeline = nullptr;
    GstBus *m_bus = nullptr;
};
