#include "WorkspaceJournal.h"

#include "FileError.h"
#include "Posix.h"
#include "UnconfirmedSave.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What tells one workspace file from another, or from itself changed in place: a file written whole is
// renamed into place, so a new one is another inode, and nothing but a save changes its size or time.
std::optional<WorkspaceJournal::Identity> identify(const QString &path) {
    struct stat info {};
    if (::stat(Posix::path(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return WorkspaceJournal::Identity{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                                      info.st_mtim.tv_nsec};
}

} // namespace

void WorkspaceJournal::start(QByteArray nonce, const QString &workspacePath) {
    stop();
    m_workspace = identify(workspacePath);
    if (!m_workspace)
        return;
    m_nonce = std::move(nonce);
}

void WorkspaceJournal::stop() {
    m_file.close();
    m_workspace.reset();
    m_nonce.clear();
    m_count = 0;
    m_size = 0;
}

bool WorkspaceJournal::appendsTo(const QString &workspacePath) const {
    return m_workspace && identify(workspacePath) == m_workspace;
}

qint64 WorkspaceJournal::size() const {
    return m_file.isOpen() ? m_size : tag.size() + m_nonce.size();
}

void WorkspaceJournal::append(QByteArrayView box) {
    if (!m_workspace)
        throw FileError(EINVAL, "append to", m_path);
    QByteArray entry;
    const bool first = !m_file.isOpen();
    if (first) {
        // The first change replaces a journal of an earlier workspace file: that one is stale already, since
        // the workspace file it belonged to has been replaced durably.
        m_file = FileDescriptor(Posix::open(m_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!m_file.isOpen()) {
            const int error = errno;
            stop();
            throw FileError(error, "create", m_path);
        }
        entry.append(tag.data(), tag.size());
        entry.append(m_nonce);
        m_size = 0;
    }
    char length[lengthSize];
    qToLittleEndian(quint32(box.size()), length);
    entry.append(length, lengthSize);
    entry.append(box.data(), box.size());
    try {
        if (first && ::fchmod(m_file.get(), 0600) != 0)
            throw FileError(errno, "set permissions of", m_path);
        if (!Posix::writeAll(m_file.get(), entry))
            throw FileError(errno, "write", m_path);
        Posix::syncFile(m_file.get(), m_path);
    } catch (...) {
        // Whatever part of the entry reached the file is taken back, so that it can never be read as a
        // change; the journal stops either way and the next save is whole.
        if (::ftruncate(m_file.get(), m_size) == 0)
            ::fsync(m_file.get());
        stop();
        throw;
    }
    m_size += entry.size();
    ++m_count;
    // A new journal's name must survive a crash too. Where the folder cannot be synchronised the change is in
    // the file but not known to last: the journal stops, and the next save writes the workspace whole.
    const QString folder = Posix::parentFolder(m_path);
    if (first && !Posix::syncFolder(folder, true)) {
        const int error = errno;
        stop();
        throw UnconfirmedSave(error, folder);
    }
}

QList<QByteArray> WorkspaceJournal::read(const QString &path, QByteArrayView nonce, bool &damaged) {
    damaged = false;
    QByteArray bytes;
    try {
        bytes = Posix::readFile(path, std::numeric_limits<qint32>::max());
    } catch (const FileError &error) {
        if (error.code() == ENOENT)
            return {};
        throw;
    }
    const qsizetype headerSize = tag.size() + nonce.size();
    // A journal of another workspace file, or one whose first entry never reached the disk, holds nothing
    // of this one.
    if (bytes.size() < headerSize || QByteArrayView(bytes).first(tag.size()) != tag ||
        QByteArrayView(bytes).sliced(tag.size(), nonce.size()) != nonce)
        return {};
    // Nothing but zeros from an entry's start on are blocks given to the file as it grew just before a
    // crash (an entry's length is never zero). A box itself may well end in zeros.
    qsizetype lastNonZero = bytes.size() - 1;
    while (lastNonZero >= headerSize && bytes.at(lastNonZero) == 0)
        --lastNonZero;
    QList<QByteArray> boxes;
    qsizetype at = headerSize;
    while (at <= lastNonZero) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
        // An entry cut off at the end: an append that a crash stopped, never reported saved.
        if (rest.size() < lengthSize)
            break;
        const qsizetype length = qFromLittleEndian<quint32>(rest.data());
        if (length > rest.size() - lengthSize)
            break;
        if (length == 0) {
            damaged = true;
            break;
        }
        boxes.append(rest.sliced(lengthSize, length).toByteArray());
        at += lengthSize + length;
    }
    return boxes;
}
