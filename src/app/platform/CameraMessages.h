#pragma once

#include <QString>

// The sentences the camera of takes shows when it cannot record, and the descriptions it gives of a recording
// that was cut short.
namespace CameraMessages {

inline QString permission() {
    return QStringLiteral("Allow Camera and Microphone for ORV Voridez in System Settings → Privacy & "
                          "Security, then try again.");
}
inline QString noDevice() {
    return QStringLiteral("Connect a camera and microphone to this computer.");
}
inline QString unavailable() {
    return QStringLiteral("The selected camera or microphone is unavailable.");
}
inline QString cannotRecord() {
    return QStringLiteral("This camera cannot record video.");
}
// Followed by the description of what cut the recording short.
inline QString interrupted() {
    return QStringLiteral("The recording was interrupted. Recovering the captured file. ");
}
inline QString disconnected() {
    return QStringLiteral("The camera or microphone was disconnected.");
}
inline QString unplayable() {
    return QStringLiteral("The camera did not record a playable movie.");
}
inline QString diskLow() {
    return QStringLiteral("Recording stopped because the disk is almost full.");
}

} // namespace CameraMessages
