#include "DeviceScannerCamera.h"

#include "CaptureDevices.h"

QCoro::Task<bool> DeviceScannerCamera::requestAccess() {
    // Linux asks nobody: access is whether this user may open the video devices.
    co_return MediaSources(MediaSources::Kind::devices).cameraAllowed();
}

GstElement *DeviceScannerCamera::makeSource() {
    // The same default camera that takes are recorded with.
    const CaptureDevices devices(MediaSources::Kind::devices);
    const std::optional<CaptureDevices::Device> camera = devices.find().camera;
    return camera ? devices.makeSource(*camera) : nullptr;
}
