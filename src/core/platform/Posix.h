#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// Small POSIX file helpers. The throwing ones throw FileError with the errno of the failed call.
namespace Posix {

QByteArray path(const QString &path);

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

// Reads a whole file into `out` (resized). A file longer than `limit` fails with EFBIG before anything is
// read.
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
