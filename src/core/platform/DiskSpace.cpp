#include "DiskSpace.h"

#include <QStorageInfo>

namespace {

std::optional<qint64> volumeSpace(const QString &path) {
    const QStorageInfo volume(path);
    if (!volume.isValid() || !volume.isReady())
        return std::nullopt;
    const qint64 bytes = volume.bytesAvailable();
    if (bytes < 0)
        return std::nullopt;
    return bytes;
}

std::function<std::optional<qint64>(const QString &)> &source() {
    static std::function<std::optional<qint64>(const QString &)> current;
    return current;
}

} // namespace

std::optional<qint64> DiskSpace::available(const QString &path) {
    return source() ? source()(path) : volumeSpace(path);
}

void DiskSpace::setSource(std::function<std::optional<qint64>(const QString &path)> source) {
    ::source() = std::move(source);
}
