#pragma once

#include <QString>

#include <functional>
#include <optional>

// The free space of the volume that holds a path, as this user may use it. Tests replace the reading so that
// rules about space can be checked without filling a disk.
namespace DiskSpace {

// Bytes available on the volume holding `path`; nothing when that is not known. A volume that cannot be
// read throws FileError.
std::optional<qint64> available(const QString &path);

// Replaces the reading for every later call; an empty function restores the real one.
void setSource(std::function<std::optional<qint64>(const QString &path)> source);

} // namespace DiskSpace
