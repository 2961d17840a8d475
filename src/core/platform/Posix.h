#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>
#include <sys/types.h>

// Small POSIX file helpers. The throwing ones throw FileError with the errno of the failed call.
namespace Posix {

QByteArray path(const QString &path);

// One step towards a file that survives a crash, in the order they must come: the data written, the file
// synchronised, the file renamed into place, its folder synchronised. The helpers below report each step as
// it succeeds to an observer that tests install to check the order; without one nothing is reported and
// nothing is paid beyond one check.
struct DurableStep {
    enum class Kind { written, fileSynced, renamed, folderSynced };
    Kind kind;
    // written and fileSynced: the open file, valid only while the observer runs.
    int fd = -1;
    // written and fileSynced: the file's path when the step knows it; renamed: the old name; folderSynced:
    // the folder.
    QString path;
    // renamed: the new name.
    QString target;
    // folderSynced: an errno that an observer sets to have the synchronisation fail as if the disk had
    // refused it, so that tests can reach what follows a folder that could not be made durable.
    mutable int refusal = 0;
};
using DurableStepObserver = std::function<void(const DurableStep &)>;
// Installs the observer (nullptr removes it). It may be called from any thread; it is installed and removed
// while no file is being written. The caller keeps it alive until it is removed.
void observeDurableSteps(const DurableStepObserver *observer);

// open(2), retried on EINTR. -1 with errno set on failure.
int open(const QString &path, int flags, mode_t mode = 0);
// Writes every byte, retrying short writes. false with errno set on failure.
bool writeAll(int fd, QByteArrayView data);
// Reads until `size` bytes arrived or the file ended; the byte count, or -1 with errno set. With an offset it
// reads from there (pread) and leaves the file position alone, so several threads can read one file.
qsizetype readFull(int fd, char *buffer, qsizetype size, qint64 offset = -1);

// Appends the rest of `from` to `to` one block of `blockSize` bytes at a time, copied by the kernel where it
// can (else through one block of memory), and starts writing each block to disk as it goes, for the fsync
// that follows every copy. The paths name the files in a FileError.
void copyAll(int from, const QString &fromPath, int to, const QString &toPath, qsizetype blockSize = 1 << 20);

// fsync(2) of an open file; FileError on failure.
void syncFile(int fd, const QString &path);
// Renames `from` over `to`, replacing whatever stands there in one step; FileError on failure (EIO when
// rename(2) left no errno).
void replaceFile(const QString &from, const QString &to);
// Renames `from` to `to` only when nothing stands at `to` yet (EEXIST otherwise); on file systems without an
// exclusive rename, by a link and an unlink, which refuses an existing name just the same. FileError on
// failure.
void moveToNewName(const QString &from, const QString &to);
// Swaps what stands at `from` and at `to` (files or folders) in one step; false with errno set when it
// failed, EINVAL or ENOSYS where the file system cannot swap.
bool exchange(const QString &from, const QString &to);
// Makes the names in a folder durable (a rename into it). false with errno set when the folder was opened
// but its sync failed. A folder that cannot be opened is skipped (what stands in it is in place already)
// unless `mustOpen`, when it fails the same way: nothing was made durable.
bool syncFolder(const QString &folder, bool mustOpen = false);

// Reads a whole file into `out` (resized). A file longer than
// `limit` fails with EFBIG before anything is read.
void readFile(const QString &path, QByteArray &out, qint64 limit);
QByteArray readFile(const QString &path, qint64 limit);

// Creates a folder and any missing parents with mode 0700 whatever the umask; existing folders stay as they
// are.
void makePath(const QString &path);

// Removes a file; a missing file is not an error.
void removeIfPresent(const QString &path);

// The folder holding `path`.
QString parentFolder(const QString &path);

} // namespace Posix
