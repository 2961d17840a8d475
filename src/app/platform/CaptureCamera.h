#pragma once

#include <QCoroTask>

// What the store needs of the camera that records takes: ending a take in progress (its file then reaches the
// store through the camera's normal path), releasing the capture devices, and waiting for a take to be saved
// before quitting. Tests give the store their own.
class CaptureCamera {
public:
    virtual ~CaptureCamera() = default;

    // Ends the take in progress, if any and not already ending.
    virtual void stop() = 0;
    // Releases the capture devices unless a take is being recorded.
    virtual void shutdown() = 0;
    // Ends the take in progress, waits until its file has been handed over, then shuts down.
    virtual QCoro::Task<> stopAndSave() = 0;
};
