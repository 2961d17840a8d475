#pragma once

#include <QCoroTask>

#include <gst/gst.h>

// What the check-in scanner needs of the machine's camera: permission to use it and a source of its
// pictures. DeviceScannerCamera is the machine's own; tests show the scanner a picture instead.
class ScannerCamera {
public:
    virtual ~ScannerCamera() = default;

    // Whether the user lets this application use the camera. Called on the main thread.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // A new, floating source element of the default camera, or nullptr when no camera is connected. Throws
    // (MediaError) when the camera is there but cannot be opened. Called on the scanner's queue.
    virtual GstElement *makeSource() = 0;
};
