#include "CaptureDevices.h"

#include "MediaError.h"
#include "MediaPipeline.h"

namespace {

// The test camera acts as a small webcam, so that tests record in real time on modest machines.
constexpr const char *testCameraFormats = "video/x-raw,format=I420,width=640,height=360,framerate=30/1";

std::shared_ptr<GstDevice> shared(GstDevice *device) {
    gst_object_ref(device);
    return std::shared_ptr<GstDevice>(device, [](GstDevice *d) { gst_object_unref(d); });
}

QString property(GstDevice *device, const char *key) {
    GstStructure *properties = gst_device_get_properties(device);
    if (!properties)
        return {};
    const char *value = gst_structure_get_string(properties, key);
    const QString text = value ? QString::fromUtf8(value) : QString();
    gst_structure_free(properties);
    return text;
}

bool isDefault(GstDevice *device) {
    GstStructure *properties = gst_device_get_properties(device);
    gboolean marked = FALSE;
    if (properties) {
        gst_structure_get_boolean(properties, "is-default", &marked);
        gst_structure_free(properties);
    }
    return marked;
}

// The sound server lists what its outputs play as sources too; they are not microphones.
bool isOutputMonitor(GstDevice *device) {
    return property(device, "device.class") == QLatin1String("monitor");
}

} // namespace

CaptureDevices::Found CaptureDevices::find() const {
    Found found;
    if (kind() == MediaSources::Kind::test) {
        found.camera = Device{Device::Role::camera, QStringLiteral("Test camera"), nullptr};
        found.microphone = Device{Device::Role::microphone, QStringLiteral("Test microphone"), nullptr};
        return found;
    }

    MediaPipeline::initialize();
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList *devices = gst_device_monitor_get_devices(monitor);
    bool cameraIsDefault = false, microphoneIsDefault = false;
    for (GList *item = devices; item; item = item->next) {
        GstDevice *device = GST_DEVICE(item->data);
        const bool camera = gst_device_has_classes(device, "Video/Source");
        if (!camera && (!gst_device_has_classes(device, "Audio/Source") || isOutputMonitor(device)))
            continue;
        std::optional<Device> &slot = camera ? found.camera : found.microphone;
        bool &slotIsDefault = camera ? cameraIsDefault : microphoneIsDefault;
        const bool marked = isDefault(device);
        // The first listed, unless a later one is the server's default.
        if (slot && (slotIsDefault || !marked))
            continue;
        gchar *name = gst_device_get_display_name(device);
        slot = Device{camera ? Device::Role::camera : Device::Role::microphone, QString::fromUtf8(name),
                      shared(device)};
        slotIsDefault = marked;
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);

    // The monitor leaves out devices it cannot open, so one this user has no rights to looks like none at
    // all; whether such a device is there tells the two apart.
    found.refused = (!found.camera && !m_sources.cameraAllowed()) ||
                    (!found.microphone && !m_sources.microphoneAllowed());
    return found;
}

GstElement *CaptureDevices::makeSource(const Device &device) const {
    if (!device.device)
        return device.role == Device::Role::camera ? m_sources.makeVideoSource()
                                                   : m_sources.makeAudioSource();
    GstElement *source = gst_device_create_element(device.device.get(), nullptr);
    if (!source)
        throw MediaError(QStringLiteral("GStreamer could not open \"%1\".").arg(device.name));
    return source;
}

GstCaps *CaptureDevices::formats(const Device &camera) const {
    if (!camera.device)
        return gst_caps_from_string(testCameraFormats);
    GstCaps *caps = gst_device_get_caps(camera.device.get());
    return caps ? caps : gst_caps_new_any();
}
