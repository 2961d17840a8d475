#pragma once

#include <QByteArray>

#include <optional>

// Turns downloaded portrait bytes into one small, upright JPEG, or refuses them. Guards the workspace against
// huge or malformed images: the byte and pixel limits are checked before anything is decoded.
namespace PortraitImage {

std::optional<QByteArray> normalized(const QByteArray &bytes);

} // namespace PortraitImage
