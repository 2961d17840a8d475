#pragma once

#include "ScannerCamera.h"

// The machine's default camera (PipeWire or V4L2), reached through the media layer's device sources.
class DeviceScannerCamera final : public ScannerCamera {
public:
    QCoro::Task<bool> requestAccess() override;
    GstElement *makeSource() override;
};
