#pragma once

#include "JsonListCache.h"
#include "MediaStream.h"
#include "Take.h"
#include "VaultLock.h"
#include "Workspace.h"
#include "WorkspaceJournal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The one place an owner's data lives on this machine: a folder of its own (named after the SHA-256 of the
// owner id) under the data folder, and a 256-bit key of its own in the keyring. Every file in it except the
// camera's raw captures is an AES-256-GCM box bound to the owner and to the file's purpose, so no file can be
// read under another owner or swapped for another. Every write replaces its file atomically, but for the
// workspace's journal, which only ever grows by whole, synchronised entries.
//
// A vault holds no state beyond its three fixed fields and the folder's lock; media work may run on other
// threads at the same time as workspace saves, since no two operations write the same file and each write has
// its own temporary. One process at a time writes a vault: every vault of a folder in this process shares its
// lock, and a vault cannot be opened while another process holds it.
class Vault {
public:
    // Plain bytes per sealed media chunk. A seal or a restore holds a few chunks in memory at once (a fixed
    // number, whatever the length of the medium).
    static constexpr qsizetype chunkSize = 4'194'304;
    static constexpr qsizetype thumbnailLimit = 1'048'576;
    static constexpr qint64 maxChunks = 99'999;

    // Opens the vault of an owner under the data folder, creating its key (in the keyring) and folder on
    // first use. A keyring failure ends the opening before anything is created on disk. While another process
    // holds the folder, DudidirError::invalid with VaultLock::heldElsewhere.
    explicit Vault(const QString &owner);
    // An explicit folder and raw key: 32 bytes and a non-empty owner, otherwise DudidirError::scope. The
    // folder is locked as above.
    Vault(const QString &owner, const QString &root, const QByteArray &key);

    // Copies name the same owner, folder and key; each keeps scratch memory and kept text of its own, so that
    // one copy's save never has to copy another's.
    Vault(const Vault &other)
        : m_owner(other.m_owner)
        , m_root(other.m_root)
        , m_key(other.m_key)
        , m_lock(other.m_lock)
        , m_journal(journalPath(other.m_root)) {}
    Vault &operator=(const Vault &other) {
        m_owner = other.m_owner;
        m_root = other.m_root;
        m_key = other.m_key;
        m_lock = other.m_lock;
        m_journal = WorkspaceJournal(journalPath(m_root));
        m_saved.reset();
        return *this;
    }
    Vault(Vault &&) = default;
    Vault &operator=(Vault &&) = default;
    ~Vault() = default;

    const QString &root() const { return m_root; }
    const QString &owner() const { return m_owner; }

    // The folder that holds one folder per owner.
    static QString storageFolder();
    // SHA-256 of the UTF-8 text as 64 lower-case hexadecimal digits.
    static QString hash(const QString &text);
    // Replaces `target` in one step: a uniquely named temporary beside it, written, synchronised, renamed
    // over the target, then the folder synchronised. The temporary is removed on every way out. A disk that
    // is full or read-only fails with the sentence that says which; once the new file is in place, a folder
    // that cannot be synchronised fails with UnconfirmedSave, since the file is there but may not survive a
    // crash.
    static void atomicWrite(QByteArrayView data, const QString &target);
    // The sentences of a disk that cannot take a write.
    static const QString notEnoughSpace;
    static const QString readOnlyDisk;

    // Saves the workspace. A save that changes a little of what this vault saved last adds the change to the
    // journal beside the workspace file; otherwise, and once the journal has grown to about half the
    // workspace, the workspace is written whole, and the file it replaces is kept as the previous generation,
    // for load() to fall back on.
    void save(const Workspace &workspace) const;
    // Nothing when no workspace was ever saved. Deliveries that were cut off come back as pending. A saved
    // workspace that cannot be read (cut short, altered, unreadable) gives way to the previous generation
    // when that one opens; a journal whose changes cannot all be read opens with those before the damage.
    // Either way `usedPrevious` says that an earlier state than the last saved one was opened; a workspace
    // that opens at neither fails with the failure of the current one.
    std::optional<Workspace> load(bool *usedPrevious = nullptr) const;
    // The journal's limit: changes add up to at most this share of the whole workspace's text (and at least
    // `smallestJournal` bytes) before the next save writes the workspace whole.
    static constexpr qint64 journalShare = 2;
    static constexpr qint64 smallestJournal = 1 << 20;

    // What a crash in the middle of a write leaves behind: temporaries in the folder and in the takes'
    // folders, and media sealed halfway. Only while nothing is being written, as at the start.
    void removeCrashLeftovers() const;

    // Media, named by a UUID text: a file sealed in chunks, restored on demand, and one still per take.
    void encryptMedia(const QString &source, const QString &id) const;
    void decryptMedia(const QString &id, const QString &output) const;
    // The same medium restored while it is read, for a reader that passes it on as it goes: nothing plain
    // reaches the disk. The manifest and the lengths of the chunks are checked first, so that a medium with a
    // chunk missing or cut short fails here rather than halfway through; a chunk that fails to open fails the
    // read that reaches it.
    std::unique_ptr<MediaStream> streamMedia(const QString &id) const;
    void saveThumbnail(const QByteArray &jpeg, const QString &id) const;
    std::optional<QByteArray> thumbnail(const QString &id) const;
    void removeMedia(const QString &id) const;

    // Where the camera records a take (plain, not sealed), and receipts of captures still to finish.
    QString captureURL(const QString &id) const;
    // The folder of those recordings; captureURL() makes it, this does not.
    QString capturesFolder() const { return m_root + QStringLiteral("/Captures"); }
    void saveCaptureReceipt(const Take &take) const;
    // A movie brought in from elsewhere, copied to where the camera would have recorded take `id`. The copy
    // is streamed into a "playback-" file of the vault folder (swept if it is cut off), synchronised, and
    // only then given the capture's name, which must not exist yet (EEXIST otherwise). Anything but a regular
    // file is refused with EINVAL.
    void importCapture(const QString &source, const QString &id) const;
    // Every readable receipt; a damaged one is left in place and skipped.
    RecordList<Take> captureReceipts() const;
    void removeCaptureReceipt(const QString &id) const;

    // A durable copy to a place the user chose, replacing the destination in one step.
    static void exportCopy(const QString &source, const QString &destination);
    // Bytes written to a place the user chose, replacing the destination in one step as atomicWrite() does;
    // a temporary that cannot be created fails with the system's own reason.
    static void exportData(QByteArrayView data, const QString &destination);

private:
    // atomicWrite(), with `notCreated` throwing what a temporary that cannot be created means to the caller.
    // The new file is in place when this returns; with `previous`, what `target` held before is kept there.
    static void writeReplacing(QByteArrayView data, const QString &target,
                               const std::function<void(const QString &tempPath)> &notCreated,
                               const QString &previous = {});
    // atomicWrite() with the previous content of `target` kept as `previous`.
    static void writeVaultFile(QByteArrayView data, const QString &target, const QString &previous);
    // Opens and checks the workspace file at `path`; its nonce, where given.
    Workspace loadFile(const QString &path, QByteArray *nonce = nullptr) const;
    // Makes the changes of the journal at `journal` to the workspace loaded from the file with `nonce`; false
    // when one could not be read (the workspace then stands as the changes before it left it).
    bool applyJournal(Workspace &workspace, const QByteArray &nonce, const QString &journal) const;
    // Writes the workspace whole and starts a new journal on it.
    void saveWhole(const Workspace &workspace) const;
    // Adds what changed since this vault's last save to the journal; false when there is no journal to add
    // to, the change would take it over its limit, or it could not be written.
    bool saveChange(const Workspace &workspace) const;
    // What binds the journal's change `number` to the workspace file with `nonce`.
    QByteArray changeAssociated(QByteArrayView nonce, qint64 number) const;
    static QString journalPath(const QString &root);
    QByteArray associated(const QString &purpose) const;
    QByteArray seal(const QByteArray &plain, const QString &purpose) const;
    QByteArray openFile(const QString &path, const QString &purpose, qint64 limit) const;
    struct MediaManifest;
    MediaManifest mediaManifest(const QString &folder, const QString &id) const;
    // Reads chunk `n` of a medium into `box` and opens it there; the plain bytes inside `box`.
    QByteArrayView openChunk(const QString &folder, const QString &id, qint64 n, QByteArray &box) const;
    QString mediaDirectory(const QString &id) const;

    QString m_owner;
    QString m_root;
    QByteArray m_key;
    std::shared_ptr<const VaultLock> m_lock;
    // The workspace file's box: load() reads and opens it here, a whole save writes the text here and seals
    // it in place. Kept from one to the next; only the main thread saves the workspace.
    mutable QByteArray m_boxBuffer;
    // Whole saves one after another (changes too large for the journal, such as a prepared day) leave most
    // lists alone: the text of the large ones is written once.
    mutable JsonListCache m_listCache;
    // The first save, the stamp of the opening, writes long lists on the saving thread alone: starting the
    // workers and faulting in their buffers costs more then than the part of the encoding they would take.
    mutable bool m_savedOnce = false;
    // The changes since this vault last wrote the workspace whole, and the workspace as this vault saved it
    // last, which the next change is taken against.
    mutable WorkspaceJournal m_journal{QString()};
    mutable std::optional<Workspace> m_saved;
    // The length of the last whole workspace's text.
    mutable qint64 m_wholeSize = 0;
};
