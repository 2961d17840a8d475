#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

#include <sys/types.h>

// The changes saved since the workspace file was last written whole, in a file beside it: each save that
// changes a record or two adds one sealed change at its end and synchronises it, instead of writing the whole
// workspace again. The file names the workspace file it belongs to by that file's nonce (the first bytes of
// its box), so that a journal left from an earlier workspace file is never read on top of a later one.
//
// The file is a fixed tag, the nonce, then one entry per change: its length (four bytes, little-endian) and
// its box. A change whose append was cut off by a crash was never reported saved: a short entry at the end is
// dropped when the file is read, and so are zeros at its end (the blocks a file system gives a file that grew
// just before a crash).
//
// A journal only ever grows from a workspace file its writer wrote itself; after a failed append it stops,
// and the next save writes the workspace whole.
class WorkspaceJournal {
public:
    explicit WorkspaceJournal(QString path)
        : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // Starts a journal (nothing on disk yet) for the workspace file at `workspacePath`, whose box starts with
    // `nonce`; the file's identity is noted, so that the journal stops if anything else replaces it.
    void start(QByteArray nonce, const QString &workspacePath);
    // Forgets the journal: the next save writes the workspace whole.
    void stop();
    // Whether a change may be added for the workspace file at `workspacePath`: a journal was started on this
    // very file.
    bool appendsTo(const QString &workspacePath) const;
    // The nonce of the workspace file the journal belongs to, and the number of the next change.
    const QByteArray &nonce() const { return m_nonce; }
    qint64 nextNumber() const { return m_count; }
    // Bytes in the file, or that the first change will start it with.
    qint64 size() const;

    // Adds one sealed change and makes it durable; the first one replaces whatever journal stood there. On
    // failure the journal stops (an entry cut short is taken back where it can be) and FileError is thrown;
    // a new journal whose folder cannot be synchronised holds the change but stops with UnconfirmedSave.
    void append(QByteArrayView box);

    // The boxes of a journal that belongs to the workspace file with `nonce`, in order; none when there is no
    // such journal. An entry cut off at the end, or zeros after the last entry, end it: a crash in the middle
    // of an append. `damaged` is set when an entry's length is nonsense; what stands after it is lost. A box
    // that does not open is for the reader to count as damage.
    static QList<QByteArray> read(const QString &path, QByteArrayView nonce, bool &damaged);

    // The tag that starts every journal.
    static constexpr QByteArrayView tag{"VRZJRN1\n"};
    static constexpr qsizetype lengthSize = 4;

    // The workspace file a journal was started on, as the file system knows it.
    struct Identity {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t seconds;
        long nanoseconds;
        bool operator==(const Identity &) const = default;
    };

private:
    QString m_path;
    QByteArray m_nonce;
    std::optional<Identity> m_workspace;
    qint64 m_count = 0;
    qint64 m_size = 0;
    FileDescriptor m_file;
};
