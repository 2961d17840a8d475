/*
 * Wraps the system calls needed to write files that survive a crash, and to read, copy and remove
 * them. A durable replacement goes through writeAll() or copyAll(), then syncFile(), then
 * replaceFile(), moveToNewName() or exchange(), and last syncFolder(). Each of these reports its
 * success through report() to one shared, optional observer. Calls that return a status leave the
 * reason in errno; the others throw a FileError.
 */
#include "Posix.h"

#include "FileDescriptor.h"
#include "FileError.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Posix {

namespace {

// Only the pointer is shared. The release store and the acquire load make a thread that sees it
// also see the finished function behind it.
std::atomic<const DurableStepObserver *> durableStepObserver{nullptr};

// Reports a step; the refusal the observer set, or 0.
int report(DurableStep::Kind kind, int fd, const QString &path = {}, const QString &target = {}) {
    const DurableStepObserver *observer = durableStepObserver.load(std::memory_order_acquire);
    if (!observer)
        return 0;
    const DurableStep step{kind, fd, path, target};
    (*observer)(step);
    // Only syncFolder() acts on this value; the other helpers ignore it.
    return step.refusal;
}

} // namespace

void observeDurableSteps(const DurableStepObserver *observer) {
    durableStepObserver.store(observer, std::memory_order_release);
}

QByteArray path(const QString &path) {
    return QFile::encodeName(path);
}

// O_CLOEXEC is added to whatever flags come in, so that programs started later do not inherit the
// descriptor.
int open(const QString &path, int flags, mode_t mode) {
    const QByteArray name = Posix::path(path);
    int fd;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAll(int fd, QByteArrayView data) {
    const char *next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // If write() takes 4 of 10 bytes, the next round starts at byte 4 with 6 left.
        next += written;
        left -= written;
    }
    report(DurableStep::Kind::written, fd);
    return true;
}

// A count below `size` means the file ended there. An error after some bytes arrived still gives
// -1, and their count is lost.
qsizetype readFull(int fd, char *buffer, qsizetype size, qint64 offset) {
    qsizetype total = 0;
    while (total < size) {
        const size_t wanted = size_t(size - total);
        const ssize_t got = offset < 0 ? ::read(fd, buffer + total, wanted)
                                       : ::pread(fd, buffer + total, wanted, off_t(offset + total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

namespace {

// Errors that only mean the kernel cannot copy between these two files itself; plain reads and writes can.
bool cannotCopyInKernel(int error) {
    // EBADF is here because copy_file_range() gives it for a target opened with O_APPEND, which
    // plain writes accept.
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

// Starts writing a block that was just copied to disk without waiting for it, so that the caller's fsync
// finds little left to do and the disk works while the copy goes on. Only a hint: whatever fails here fails
// again, and is reported, at the caller's fsync.
void startWriteBack(int fd, off_t offset, off_t length) {
    if (offset >= 0)
        ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}

} // namespace

void copyAll(int from, const QString &fromPath, int to, const QString &toPath, qsizetype blockSize) {
    // Used only for the write-back hints. A target that cannot seek gives -1, and the hints are
    // skipped.
    off_t position = ::lseek(to, 0, SEEK_CUR);
    // The kernel copies a block from file to file without passing it through our memory.
    for (;;) {
        // With null offsets the call moves both file positions, so if it gives up midway the loop
        // below carries on from the same place.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t(blockSize), 0);
        if (copied < 0) {
            if (errno == EINTR)
                continue;
            if (cannotCopyInKernel(errno))
                break;
            // No space, no quota or too large a file is the target's fault; other errors are put
            // down to the source.
            const bool full = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
            throw FileError(errno, full ? "write" : "read", full ? toPath : fromPath);
        }
        if (copied == 0) {
            report(DurableStep::Kind::written, to, toPath);
            return;
        }
        startWriteBack(to, position, copied);
        if (position >= 0)
            position += copied;
    }

    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qsizetype got = readFull(from, block.data(), blockSize);
        if (got < 0)
            throw FileError(errno, "read", fromPath);
        if (got == 0) {
            // writeAll() has already reported each block without a path; this last step names the
            // finished file.
            report(DurableStep::Kind::written, to, toPath);
            return;
        }
        if (!writeAll(to, QByteArrayView(block.constData(), got)))
            throw FileError(errno, "write", toPath);
        startWriteBack(to, position, got);
        if (position >= 0)
            position += got;
    }
}

void syncFile(int fd, const QString &path) {
    if (::fsync(fd) != 0)
        throw FileError(errno, "synchronise", path);
    report(DurableStep::Kind::fileSynced, fd, path);
}

void replaceFile(const QString &from, const QString &to) {
    // Cleared so that a failure that sets no errno is not reported with one left by an earlier
    // call.
    errno = 0;
    if (::rename(Posix::path(from).constData(), Posix::path(to).constData()) != 0)
        throw FileError(errno != 0 ? errno : EIO, "rename", to);
    report(DurableStep::Kind::renamed, -1, from, to);
}

void moveToNewName(const QString &from, const QString &to) {
    const QByteArray source = Posix::path(from);
    const QByteArray name = Posix::path(to);
    // An existing target fails at once with EEXIST. Only EINVAL and ENOSYS go on to link(), and
    // the error thrown is then the one link() set. Between link() and unlink() the file has both
    // names, so a crash there does not lose it.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) != 0) {
        if ((errno != EINVAL && errno != ENOSYS) || ::link(source.constData(), name.constData()) != 0)
            throw FileError(errno, "rename", to);
        ::unlink(source.constData());
    }
    report(DurableStep::Kind::renamed, -1, from, to);
}

bool exchange(const QString &from, const QString &to) {
    // Both names must exist already; this call creates neither.
    if (::renameat2(AT_FDCWD, Posix::path(from).constData(), AT_FDCWD, Posix::path(to).constData(),
                    RENAME_EXCHANGE) != 0)
        return false;
    report(DurableStep::Kind::renamed, -1, from, to);
    return true;
}

bool syncFolder(const QString &folder, bool mustOpen) {
    FileDescriptor directory(open(folder, O_RDONLY | O_DIRECTORY));
    if (!directory.isOpen())
        return !mustOpen;
    if (::fsync(directory.get()) != 0)
        return false;
    // Asked only after the real fsync succeeded. A refusal of EIO makes the caller see false with
    // errno EIO, just as from a failing disk.
    if (const int refusal = report(DurableStep::Kind::folderSynced, -1, folder)) {
        errno = refusal;
        return false;
    }
    return true;
}

void readFile(const QString &path, QByteArray &out, qint64 limit) {
    FileDescriptor file(Posix::open(path, O_RDONLY));
    if (!file.isOpen())
        throw FileError(errno, "open", path);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw FileError(errno, "stat", path);
    // A file of exactly `limit` bytes is still read.
    if (info.st_size > limit)
        throw FileError(EFBIG, "read", path);
    // Some room to spare: the caller's next write into the same buffer (a workspace sealed again) is
    // usually a little longer than what was read.
    if (out.capacity() < qsizetype(info.st_size)) {
        // Emptied first so that reserve() does not copy old contents that are about to be
        // overwritten. A file of 1600 bytes gets room for 1700.
        out.clear();
        out.reserve(qsizetype(info.st_size) + qsizetype(info.st_size) / 16);
    }
    out.resize(qsizetype(info.st_size));
    const qsizetype got = readFull(file.get(), out.data(), out.size());
    if (got < 0)
        throw FileError(errno, "read", path);
    // The file may have shrunk since fstat(), and the unread tail must not stay in the buffer.
    // Bytes added since then are not read.
    out.truncate(got);
}

QByteArray readFile(const QString &path, qint64 limit) {
    QByteArray out;
    readFile(path, out, limit);
    return out;
}

// Works upwards by recursion: for /a/b/c with only /a present, the call for /a returns at once,
// then b and then c are made.
void makePath(const QString &path) {
    const QByteArray name = Posix::path(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            throw FileError(ENOTDIR, "create folder", path);
        return;
    }
    if (errno != ENOENT)
        throw FileError(errno, "create folder", path);
    const QString parent = parentFolder(path);
    // The parent of "/" is "/" and that of "." is ".", so this comparison ends the recursion.
    if (!parent.isEmpty() && parent != path)
        makePath(parent);
    if (::mkdir(name.constData(), 0700) != 0) {
        if (errno == EEXIST)
            return; // created meanwhile by a concurrent writer
        throw FileError(errno, "create folder", path);
    }
    // mkdir applies the umask; the owner's folders are 0700 whatever it is.
    if (::chmod(name.constData(), 0700) != 0)
        throw FileError(errno, "set permissions of", path);
}

void removeIfPresent(const QString &path) {
    // unlink() does not remove folders, so a folder at `path` ends in a FileError.
    if (::unlink(Posix::path(path).constData()) != 0 && errno != ENOENT)
        throw FileError(errno, "remove", path);
}

// Works on the text alone: "a" gives ".", "/a" gives "/", "/a/b" gives "/a", and "/a/b/" gives
// "/a/b".
QString parentFolder(const QString &path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

} // namespace Posix
