#include "DeviceScannerCamera.h"

#include "MediaSources.h"

QCoro::Task<bool> DeviceScannerCamera::requestAccess() {
    // Linux asks nobody: access is whether this user may open the video devices.
    co_return MediaSources(MediaSources::Kind::devices).cameraAllowed();
}

GstElement *DeviceScannerCamera::makeSource() {
    const MediaSources sources(MediaSources::Kind::devices);
    if (!sources.hasCamera())
        return nullptr;
    return sources.makeVideoSource();
}
