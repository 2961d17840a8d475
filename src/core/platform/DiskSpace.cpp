/*
 * Reports free bytes from statvfs, or from a replacement function when one is set; the choice is
 * made anew on each call.
 */
#include "DiskSpace.h"

#include "FileError.h"
#include "Posix.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace {

// What statvfs(2) reports as available to an unprivileged user of the volume holding `path`.
std::optional<qint64> volumeSpace(const QString &path) {
    struct statvfs volume {};
    int status;
    do {
        status = ::statvfs(Posix::path(path).constData(), &volume);
    } while (status != 0 && errno == EINTR);
    if (status != 0)
        throw FileError(errno, "read the free space of", path);
    // The block count is in units of f_frsize: 1000 blocks of 4096 bytes give 4096000.
    return qint64(volume.f_bavail) * qint64(volume.f_frsize);
}

std::function<std::optional<qint64>(const QString &)> &source() {
    static std::function<std::optional<qint64>(const QString &)> current;
    return current;
}

} // namespace

std::optional<qint64> DiskSpace::available(const QString &path) {
    return source() ? source()(path) : volumeSpace(path);
}

// The parameter hides the function of the same name, hence the leading colons.
void DiskSpace::setSource(std::function<std::optional<qint64>(const QString &path)> source) {
    ::source() = std::move(source);
}
