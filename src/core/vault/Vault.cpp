#include "Vault.h"

#include "Crypto.h"
#include "DudidirEnvironment.h"
#include "DudidirError.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "Posix.h"
#include "Secrets.h"
#include "Text.h"
#include "UnconfirmedSave.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The sealed description of a medium, written after its last chunk: a medium without one is incomplete.
struct Vault::MediaManifest {
    qint64 chunks = 0;
    qint64 bytes = 0;

    static const Json::Fields<MediaManifest> &jsonFields() {
        static const Json::Fields<MediaManifest> fields{
            Json::field<&MediaManifest::chunks>("chunks"),
            Json::field<&MediaManifest::bytes>("bytes"),
        };
        return fields;
    }
};

namespace {

constexpr qint64 unlimited = std::numeric_limits<qint64>::max();
// A manifest is two small integers; anything longer is not one of ours.
constexpr qint64 manifestLimit = 4096;

const QString workspaceName = QStringLiteral("workspace.aes");
// The generation before the current one, kept by every save.
const QString previousWorkspaceName = QStringLiteral("workspace-previous.aes");
// The changes saved since the workspace file was written whole.
const QString journalName = QStringLiteral("workspace-journal.aes");
const QString previousJournalName = QStringLiteral("workspace-journal-previous.aes");
const QString manifestName = QStringLiteral("manifest.aes");
const QString thumbnailName = QStringLiteral("thumbnail.aes");

DudidirError noSpace() {
    return DudidirError::invalid(Vault::notEnoughSpace);
}

// What a failed write into the vault means to the person: a disk that is read-only, or one without room,
// says which; any other failure keeps its own words.
[[noreturn]] void rethrowAsDiskTrouble() {
    try {
        throw;
    } catch (const FileError &error) {
        if (error.code() == EROFS)
            throw DudidirError::invalid(Vault::readOnlyDisk);
        if (error.code() == ENOSPC || error.code() == EDQUOT)
            throw noSpace();
        throw;
    }
}

// Temporaries are named ".<UUID>.tmp", staged media ".take-<id>-<UUID>.tmp".
bool isTemporary(const QString &name) {
    return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".tmp")) && name.size() > 5;
}

// Removes what stands at `path`, a folder with its content; failures are left for the next time.
void removeAll(const QString &path) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(Posix::path(path).toStdString()), ignored);
}

QStringList folderEntries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Unsorted);
}

DudidirError invalidIdentifier() {
    return DudidirError::invalid(QStringLiteral("Invalid local media identifier."));
}

DudidirError incompleteMedia() {
    return DudidirError::invalid(QStringLiteral("The local recording is incomplete."));
}

// Chunks a stream opens ahead of its reader: enough to keep a fast network fed, at a few chunks of memory.
constexpr int streamedChunksAhead = 4;

// Removes a temporary file on the way out unless it was handed over (renamed into place).
class TemporaryFile {
public:
    explicit TemporaryFile(QString path)
        : m_path(std::move(path)) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() {
        if (!m_kept)
            ::unlink(Posix::path(m_path).constData());
    }
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// Makes a finished temporary durable and moves it over `target`; from then on it is no longer removed.
void commitTemporary(FileDescriptor &file, TemporaryFile &temp, const QString &target) {
    Posix::syncFile(file.get(), temp.path());
    if (file.close() != 0)
        throw FileError(errno, "close", temp.path());
    Posix::replaceFile(temp.path(), target);
    temp.keep();
}

// A canonical UUID text in either letter case, without braces. The id becomes a folder name and part of the
// associated data, so anything that could climb out of the vault is refused.
bool isMediaId(const QString &id) {
    static const QRegularExpression uuid(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return uuid.match(id).hasMatch();
}

// Take ids come from the system itself and need not be UUIDs, but they are joined into paths.
void checkTakeId(const QString &id) {
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1String("..")))
        throw invalidIdentifier();
}

QByteArray ownerKey(const QString &owner) {
    // An empty owner is refused before the keyring is touched; the designated initialiser would refuse it
    // anyway.
    if (owner.isEmpty())
        throw DudidirError::scope();
    const QString account = QStringLiteral("vault-") + Vault::hash(owner);
    if (const std::optional<QByteArray> stored = Secrets::read(account))
        return *stored;
    QByteArray key = Crypto::randomBytes(Crypto::keySize);
    Secrets::write(key, account);
    return key;
}

// One chunk in flight, sealed and opened in place: its box, and the length of its plaintext.
struct ChunkSlot {
    QByteArray box;
    qsizetype plainSize = 0;
};

// Chunks worked on at once. Several durable writes in flight let the file system batch their flushes, and the
// cipher runs beside the disk; memory stays at this many chunks whatever the length of the medium.
constexpr qsizetype chunksInFlight = 8;

// Runs `prepare(n, slot)` on worker threads for up to `chunksInFlight` chunks ahead and `consume(n, slot)` on
// the calling thread in chunk order, until `prepare` reports that chunk n does not exist. On every way out
// the workers are joined before the slots go away.
template <class Prepare, class Consume> void pipelined(Prepare prepare, Consume consume) {
    std::array<ChunkSlot, chunksInFlight> ring;
    std::deque<std::future<bool>> ahead;
    qint64 launched = 0;
    const auto launch = [&] {
        ahead.push_back(
            std::async(std::launch::async, prepare, launched, std::ref(ring[launched % chunksInFlight])));
        ++launched;
    };
    for (qsizetype i = 0; i < chunksInFlight; ++i)
        launch();
    for (qint64 n = 0; ahead.front().get(); ++n) {
        ahead.pop_front();
        consume(n, ring[n % chunksInFlight]);
        launch();
    }
}

} // namespace

Vault::Vault(const QString &owner)
    : Vault(owner, storageFolder() + QLatin1Char('/') + hash(owner), ownerKey(owner)) {}

Vault::Vault(const QString &owner, const QString &root, const QByteArray &key)
    : m_owner(owner)
    , m_root(root)
    , m_key(key) {
    if (m_key.size() != Crypto::keySize || m_owner.isEmpty())
        throw DudidirError::scope();
    // Linux has no per-folder backup exclusion flag; the folder holds only sealed data and captures anyway.
    Posix::makePath(m_root);
    m_lock = VaultLock::acquire(m_root);
    m_journal = WorkspaceJournal(journalPath(m_root));
}

const QString Vault::notEnoughSpace = QStringLiteral("There is not enough space to save this work.");
const QString Vault::readOnlyDisk =
    QStringLiteral("The disk that holds this work is read-only, so this work cannot be saved.");

QString Vault::storageFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') +
           DudidirEnvironment::storageFolder;
}

QString Vault::hash(const QString &text) {
    return QString::fromLatin1(Crypto::sha256(text.toUtf8()).toHex());
}

void Vault::atomicWrite(QByteArrayView data, const QString &target) {
    writeVaultFile(data, target, {});
}

void Vault::writeVaultFile(QByteArrayView data, const QString &target, const QString &previous) {
    const auto notCreated = [](const QString &) {
        if (errno == EROFS)
            throw DudidirError::invalid(readOnlyDisk);
        throw noSpace();
    };
    try {
        writeReplacing(data, target, notCreated, previous);
    } catch (const FileError &) {
        rethrowAsDiskTrouble();
    }
    // Make the rename itself durable. The new file is in place whatever happens here, so a failure is not a
    // failed save; but until the folder is synchronised the file is not known to survive a crash.
    const QString folder = Posix::parentFolder(target);
    if (!Posix::syncFolder(folder, true))
        throw UnconfirmedSave(errno, folder);
}

void Vault::exportData(QByteArrayView data, const QString &destination) {
    writeReplacing(data, destination,
                   [](const QString &tempPath) { throw FileError(errno, "create", tempPath); });
    // A folder that cannot be opened is skipped: the data is in place.
    const QString folder = Posix::parentFolder(destination);
    if (!Posix::syncFolder(folder))
        throw FileError(EIO, "synchronise", folder);
}

void Vault::writeReplacing(QByteArrayView data, const QString &target,
                           const std::function<void(const QString &tempPath)> &notCreated,
                           const QString &previous) {
    const QString folder = Posix::parentFolder(target);
    const QString tempPath = folder + QStringLiteral("/.") + Text::newUuid() + QStringLiteral(".tmp");
    FileDescriptor file(Posix::open(tempPath, O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (!file.isOpen())
        notCreated(tempPath); // throws; nothing was created, so nothing to clean up
    TemporaryFile temp(tempPath);

    // open() applied the umask; the file is 0600 whatever it is.
    if (::fchmod(file.get(), 0600) != 0)
        throw FileError(errno, "set permissions of", tempPath);
    if (!Posix::writeAll(file.get(), data))
        throw FileError(errno, "write", tempPath);
    if (!previous.isEmpty()) {
        // The file about to be replaced stays as the previous generation: a second name for it, given in one
        // step, so that the target itself never goes missing. Keeping it is not worth failing the save for:
        // where it cannot be kept (a file system without links), the older previous copy stays.
        const QString link = folder + QStringLiteral("/.") + Text::newUuid() + QStringLiteral(".tmp");
        const QByteArray linkName = Posix::path(link);
        if (::link(Posix::path(target).constData(), linkName.constData()) == 0 &&
            ::rename(linkName.constData(), Posix::path(previous).constData()) != 0)
            ::unlink(linkName.constData());
    }
    commitTemporary(file, temp, target);
}

QByteArray Vault::associated(const QString &purpose) const {
    return (QStringLiteral("ORV-Voridez-v1|production|") + m_owner + QLatin1Char('|') + purpose).toUtf8();
}

QByteArray Vault::seal(const QByteArray &plain, const QString &purpose) const {
    return Crypto::seal(m_key, plain, associated(purpose));
}

QByteArray Vault::openFile(const QString &path, const QString &purpose, qint64 limit) const {
    return Crypto::open(m_key, Posix::readFile(path, limit), associated(purpose));
}

QString Vault::journalPath(const QString &root) {
    return root + QLatin1Char('/') + journalName;
}

QByteArray Vault::changeAssociated(QByteArrayView nonce, qint64 number) const {
    return associated(QStringLiteral("workspace-change|") + QString::fromLatin1(nonce.toByteArray().toHex()) +
                      QLatin1Char('|') + QString::number(number));
}

void Vault::save(const Workspace &workspace) const {
    if (workspace.ownerId != m_owner)
        throw DudidirError::scope();
    if (!saveChange(workspace))
        saveWhole(workspace);
}

bool Vault::saveChange(const Workspace &workspace) const {
    const QString path = m_root + QLatin1Char('/') + workspaceName;
    // Only on top of a workspace file this vault wrote itself, and still in place.
    if (!m_saved || !m_journal.appendsTo(path))
        return false;
    JsonWriter w(4096, JsonWriter::Slashes::escaped);
    Json::writeRecordChange(w, *m_saved, workspace);
    const QByteArray change = w.take();
    const qint64 limit = std::max(smallestJournal, m_wholeSize / journalShare);
    if (m_journal.size() + WorkspaceJournal::lengthSize + change.size() + Crypto::boxOverhead > limit)
        return false;
    const QByteArray box =
        Crypto::seal(m_key, change, changeAssociated(m_journal.nonce(), m_journal.nextNumber()));
    try {
        m_journal.append(box);
    } catch (const FileError &) {
        // The journal has stopped, and the change is saved the whole way instead, which says what keeps
        // the disk from taking it if it cannot.
        m_saved.reset();
        return false;
    } catch (const UnconfirmedSave &) {
        m_saved.reset();
        throw;
    }
    m_saved = workspace;
    return true;
}

void Vault::saveWhole(const Workspace &workspace) const {
    // The workspace reaches ~100 MB with portraits: the text is written into the box itself, after room for
    // the nonce, and sealed where it stands, in one buffer kept from save to save (the one the loading read
    // into), so that a save faults in no fresh memory.
    // The workspace file escapes "/" as "\/"; loading reads either form.
    m_journal.stop();
    m_saved.reset();
    Json::encodeInto(workspace, m_boxBuffer, JsonWriter::Slashes::escaped, m_listCache, m_savedOnce,
                     Crypto::nonceSize);
    m_savedOnce = true;
    const qsizetype plainSize = m_boxBuffer.size() - Crypto::nonceSize;
    m_boxBuffer.resize(plainSize + Crypto::boxOverhead);
    Crypto::sealInPlace(m_key, m_boxBuffer.data(), plainSize, associated(QStringLiteral("workspace")));
    const QString path = m_root + QLatin1Char('/') + workspaceName;
    writeVaultFile(m_boxBuffer, path, m_root + QLatin1Char('/') + previousWorkspaceName);
    // The journal of the file just replaced goes with it, so that the previous generation opens with its
    // changes. Only now: until the new file is in place, that journal holds changes of the current one.
    ::rename(Posix::path(journalPath(m_root)).constData(),
             Posix::path(m_root + QLatin1Char('/') + previousJournalName).constData());
    // Changes are added only on top of a file known to be durable: after an unconfirmed save the next one
    // is whole again.
    m_wholeSize = plainSize;
    m_saved = workspace;
    m_journal.start(m_boxBuffer.first(Crypto::nonceSize), path);
}

Workspace Vault::loadFile(const QString &path, QByteArray *nonce) const {
    // Read into the box the next save fills, and opened there: opening stamps and saves the workspace at
    // once, which then writes into memory in use already.
    Posix::readFile(path, m_boxBuffer, unlimited);
    if (nonce)
        *nonce = m_boxBuffer.first(std::min(m_boxBuffer.size(), Crypto::nonceSize));
    const QByteArrayView plain = Crypto::openInPlace(m_key, m_boxBuffer.data(), m_boxBuffer.size(),
                                                     associated(QStringLiteral("workspace")));
    return Json::decode<Workspace>(plain);
}

bool Vault::applyJournal(Workspace &workspace, const QByteArray &nonce, const QString &journal) const {
    bool damaged = false;
    QList<QByteArray> boxes;
    try {
        boxes = WorkspaceJournal::read(journal, nonce, damaged);
    } catch (const std::exception &) {
        return false;
    }
    // The changes in order, up to the first that cannot be opened and read.
    QList<QJsonObject> changes;
    for (qsizetype number = 0; number < boxes.size() && changes.size() == number; ++number) {
        try {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(
                Crypto::open(m_key, boxes.at(number), changeAssociated(nonce, number)), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                damaged = true;
            else
                changes.append(document.object());
        } catch (const std::exception &) {
            damaged = true;
        }
    }
    // Made one after another to one copy, whose lists each change takes apart from the loaded ones once,
    // not once per change. A change that fails halfway leaves the workspace as the changes before it left it:
    // those are made again to a fresh copy.
    Workspace changed = workspace;
    const auto make = [&changed](const QJsonObject &change) {
        Json::readRecordChange(QJsonValue(change), changed, QLatin1String("change"));
    };
    for (qsizetype at = 0; at < changes.size(); ++at) {
        try {
            make(changes.at(at));
        } catch (const std::exception &) {
            changed = workspace;
            for (qsizetype before = 0; before < at; ++before)
                make(changes.at(before));
            damaged = true;
            break;
        }
    }
    workspace = std::move(changed);
    return !damaged;
}

std::optional<Workspace> Vault::load(bool *usedPrevious) const {
    if (usedPrevious)
        *usedPrevious = false;
    const QString path = m_root + QLatin1Char('/') + workspaceName;
    struct stat info {};
    if (::stat(Posix::path(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError(errno, "open", path);
    }
    std::optional<Workspace> workspace;
    QByteArray nonce;
    bool earlier = false;
    try {
        workspace = loadFile(path, &nonce);
    } catch (const std::exception &) {
        // A file that is damaged or cannot be read gives way to the generation before it. A workspace that
        // opens but is someone else's, or of another version, is no damage and is never stepped back from.
        const std::exception_ptr damage = std::current_exception();
        try {
            workspace = loadFile(m_root + QLatin1Char('/') + previousWorkspaceName, &nonce);
        } catch (...) {
            std::rethrow_exception(damage);
        }
        earlier = true;
        applyJournal(*workspace, nonce, m_root + QLatin1Char('/') + previousJournalName);
    }
    if (!earlier)
        earlier = !applyJournal(*workspace, nonce, journalPath(m_root));
    if (usedPrevious)
        *usedPrevious = earlier;
    if (workspace->ownerId != m_owner || workspace->version != 1)
        throw DudidirError::scope();
    // Only the value changes; the file keeps its states until the next save.
    workspace->recoverQueue();
    return workspace;
}

void Vault::removeCrashLeftovers() const {
    for (const QString &name : folderEntries(m_root)) {
        if (isTemporary(name)) {
            const QString path = m_root + QLatin1Char('/') + name;
            // A medium sealed to its end (its manifest comes last) whose take has no folder was cut off just
            // before it was put in place, or while an older one was moved aside: it goes where it belongs.
            static const QLatin1String staged(".take-");
            if (name.startsWith(staged) && QFileInfo::exists(path + QLatin1Char('/') + manifestName)) {
                const QString id = name.mid(staged.size(), 36);
                if (isMediaId(id) &&
                    ::rename(Posix::path(path).constData(), Posix::path(mediaDirectory(id)).constData()) == 0)
                    continue;
            }
            removeAll(path);
        } else if (name.startsWith(QLatin1String("take-"))) {
            const QString folder = m_root + QLatin1Char('/') + name;
            for (const QString &inside : folderEntries(folder)) {
                if (isTemporary(inside))
                    removeAll(folder + QLatin1Char('/') + inside);
            }
        }
    }
}

QString Vault::mediaDirectory(const QString &id) const {
    if (!isMediaId(id))
        throw invalidIdentifier();
    return m_root + QStringLiteral("/take-") + id;
}

void Vault::encryptMedia(const QString &source, const QString &id) const {
    const QString folder = mediaDirectory(id);
    FileDescriptor input(Posix::open(source, O_RDONLY));
    if (!input.isOpen())
        throw FileError(errno, "open", source);

    struct stat info {};
    if (::fstat(input.get(), &info) != 0)
        throw FileError(errno, "stat", source);

    // The medium is sealed into a folder of its own beside the take's and put in place whole, so that a
    // medium sealed before (a take sealed again by a recovery) stays whole and playable until its successor
    // is complete, whatever cuts the sealing short; what a crash leaves of the new one is a temporary.
    const auto stagedName = [&] {
        return m_root + QStringLiteral("/.take-") + id + QLatin1Char('-') + Text::newUuid() +
               QStringLiteral(".tmp");
    };
    const QString staging = stagedName();
    Posix::makePath(staging);
    bool placed = false;
    const auto removeStaging = qScopeGuard([&] {
        if (!placed)
            removeAll(staging);
    });

    qint64 chunks = 0;
    qint64 total = 0;
    pipelined(
        [&](qint64 n, ChunkSlot &slot) {
            slot.box.resize(chunkSize + Crypto::boxOverhead);
            char *plain = slot.box.data() + Crypto::nonceSize;
            const qsizetype got = Posix::readFull(input.get(), plain, chunkSize, n * chunkSize);
            if (got < 0)
                throw FileError(errno, "read", source);
            slot.plainSize = got;
            if (got == 0)
                return false;
            Crypto::sealInPlace(m_key, slot.box.data(), got,
                                associated(id + QLatin1Char('/') + QString::number(n)));
            atomicWrite(QByteArrayView(slot.box.constData(), got + Crypto::boxOverhead),
                        staging + QLatin1Char('/') + QString::number(n) + QStringLiteral(".aes"));
            return true;
        },
        [&](qint64 n, const ChunkSlot &slot) {
            total += slot.plainSize;
            chunks = n + 1;
        });
    if (total < 1)
        throw DudidirError::invalid(QStringLiteral(
            "The camera did not produce a playable take. The capture has been kept for recovery."));

    const QByteArray manifest = Json::encode(MediaManifest{chunks, total}, 64);
    atomicWrite(seal(manifest, id + QStringLiteral("/manifest")), staging + QLatin1Char('/') + manifestName);

    // In place in one step: a new take's folder by a rename, a sealed one's by an exchange with it, after
    // which the old medium sits in the temporary's place and goes with it. Where the file system cannot
    // exchange, the old folder is moved aside first; a crash in between leaves a complete medium aside, which
    // the next start puts back (removeCrashLeftovers), never a mix of both.
    try {
        Posix::moveToNewName(staging, folder);
    } catch (const FileError &error) {
        // Taken already (EEXIST, ENOTEMPTY), or a file system without an exclusive rename (EPERM from its
        // fallback, which cannot link folders).
        if (error.code() != EEXIST && error.code() != ENOTEMPTY && error.code() != EPERM)
            throw;
        if (!Posix::exchange(staging, folder)) {
            if (errno != EINVAL && errno != ENOSYS && errno != ENOENT)
                throw FileError(errno, "rename", folder);
            const QString aside = stagedName();
            const bool held = QFileInfo::exists(folder);
            if (held)
                Posix::replaceFile(folder, aside);
            try {
                Posix::replaceFile(staging, folder);
            } catch (...) {
                if (held)
                    ::rename(Posix::path(aside).constData(), Posix::path(folder).constData());
                throw;
            }
            removeAll(aside);
        }
    }
    placed = true;
    if (!Posix::syncFolder(m_root, true))
        throw UnconfirmedSave(errno, m_root);
    removeAll(staging);
}

Vault::MediaManifest Vault::mediaManifest(const QString &folder, const QString &id) const {
    const auto manifest = Json::decode<MediaManifest>(
        openFile(folder + QLatin1Char('/') + manifestName, id + QStringLiteral("/manifest"), manifestLimit));
    if (manifest.chunks < 1 || manifest.chunks > maxChunks)
        throw DudidirError::invalid(QStringLiteral("Invalid recording manifest."));
    return manifest;
}

QByteArrayView Vault::openChunk(const QString &folder, const QString &id, qint64 n, QByteArray &box) const {
    const QString name = QString::number(n);
    Posix::readFile(folder + QLatin1Char('/') + name + QStringLiteral(".aes"), box,
                    chunkSize + Crypto::boxOverhead);
    return Crypto::openInPlace(m_key, box.data(), box.size(), associated(id + QLatin1Char('/') + name));
}

void Vault::decryptMedia(const QString &id, const QString &output) const {
    const QString folder = mediaDirectory(id);
    const MediaManifest manifest = mediaManifest(folder, id);

    // A fresh file in place of any old one (never writing through whatever stood there), 0600 whatever the
    // umask.
    const QByteArray outputName = Posix::path(output);
    if (::unlink(outputName.constData()) != 0 && errno != ENOENT)
        throw DudidirError::invalid(QStringLiteral("The playback file could not be opened."));
    FileDescriptor file(Posix::open(output, O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (!file.isOpen())
        throw DudidirError::invalid(QStringLiteral("The playback file could not be opened."));
    // A failed restore leaves no partial file behind.
    TemporaryFile partial(output);
    if (::fchmod(file.get(), 0600) != 0)
        throw FileError(errno, "set permissions of", output);

    qint64 total = 0;
    pipelined(
        [&](qint64 n, ChunkSlot &slot) {
            if (n >= manifest.chunks)
                return false;
            slot.plainSize = openChunk(folder, id, n, slot.box).size();
            return true;
        },
        [&](qint64, const ChunkSlot &slot) {
            if (!Posix::writeAll(file.get(),
                                 QByteArrayView(slot.box.constData() + Crypto::nonceSize, slot.plainSize)))
                throw FileError(errno, "write", output);
            total += slot.plainSize;
        });
    if (total != manifest.bytes)
        throw incompleteMedia();
    Posix::syncFile(file.get(), output);
    partial.keep();
}

std::unique_ptr<MediaStream> Vault::streamMedia(const QString &id) const {
    const QString folder = mediaDirectory(id);
    const MediaManifest manifest = mediaManifest(folder, id);
    // A reader learns the length before the first byte, so every chunk must be there at a length that adds
    // up to it; each then opens to exactly its share.
    std::vector<qsizetype> lengths(size_t(manifest.chunks));
    qint64 total = 0;
    for (qint64 n = 0; n < manifest.chunks; ++n) {
        const QString path = folder + QLatin1Char('/') + QString::number(n) + QStringLiteral(".aes");
        struct stat info {};
        if (::stat(Posix::path(path).constData(), &info) != 0)
            throw FileError(errno, "open", path);
        if (info.st_size <= Crypto::boxOverhead || info.st_size > chunkSize + Crypto::boxOverhead)
            throw incompleteMedia();
        lengths[size_t(n)] = qsizetype(info.st_size) - Crypto::boxOverhead;
        total += lengths[size_t(n)];
    }
    if (total != manifest.bytes)
        throw incompleteMedia();
    return std::make_unique<MediaStream>(
        manifest.chunks, manifest.bytes,
        [vault = *this, folder, id, lengths = std::move(lengths)](qint64 n, QByteArray &box) {
            const QByteArrayView bytes = vault.openChunk(folder, id, n, box);
            if (bytes.size() != lengths[size_t(n)])
                throw incompleteMedia();
            return bytes;
        },
        streamedChunksAhead);
}

void Vault::saveThumbnail(const QByteArray &jpeg, const QString &id) const {
    if (jpeg.size() > thumbnailLimit)
        throw DudidirError::invalid(QStringLiteral("The thumbnail is too large."));
    const QString folder = mediaDirectory(id);
    // The take's folder is made by sealing its media; a still for a take that was never sealed finds no
    // folder and fails like any write that cannot create its temporary.
    atomicWrite(seal(jpeg, id + QStringLiteral("/thumbnail")), folder + QLatin1Char('/') + thumbnailName);
}

std::optional<QByteArray> Vault::thumbnail(const QString &id) const {
    const QString path = mediaDirectory(id) + QLatin1Char('/') + thumbnailName;
    if (::access(Posix::path(path).constData(), F_OK) != 0 && errno == ENOENT)
        return std::nullopt;
    return openFile(path, id + QStringLiteral("/thumbnail"), thumbnailLimit + Crypto::boxOverhead);
}

void Vault::removeMedia(const QString &id) const {
    const QString folder = mediaDirectory(id);
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(Posix::path(folder).toStdString()), error);
    if (error)
        throw FileError(error.value(), "remove", folder);
}

QString Vault::captureURL(const QString &id) const {
    checkTakeId(id);
    const QString captures = capturesFolder();
    Posix::makePath(captures);
    return captures + QLatin1Char('/') + id + QStringLiteral(".mov");
}

void Vault::importCapture(const QString &source, const QString &id) const {
    const QString target = captureURL(id);
    // Non-blocking, so that a pipe or a device chosen by mistake is refused instead of waited on.
    FileDescriptor input(Posix::open(source, O_RDONLY | O_NONBLOCK));
    if (!input.isOpen())
        throw FileError(errno, "open", source);
    struct stat info {};
    if (::fstat(input.get(), &info) != 0)
        throw FileError(errno, "stat", source);
    if (!S_ISREG(info.st_mode))
        throw FileError(EINVAL, "copy", source);

    const QString tempPath =
        m_root + QStringLiteral("/playback-import-") + Text::newUuid() + QStringLiteral(".mov");
    FileDescriptor output(Posix::open(tempPath, O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (!output.isOpen())
        throw FileError(errno, "create", tempPath);
    TemporaryFile temp(tempPath);
    if (::fchmod(output.get(), 0600) != 0)
        throw FileError(errno, "set permissions of", tempPath);

    Posix::copyAll(input.get(), source, output.get(), tempPath);
    Posix::syncFile(output.get(), tempPath);
    if (output.close() != 0)
        throw FileError(errno, "close", tempPath);
    Posix::moveToNewName(tempPath, target);
    temp.keep();
    if (!Posix::syncFolder(Posix::parentFolder(target)))
        throw FileError(EIO, "synchronise", Posix::parentFolder(target));
}

void Vault::saveCaptureReceipt(const Take &take) const {
    checkTakeId(take.id);
    atomicWrite(seal(Json::encode(take), QStringLiteral("receipt-") + take.id),
                m_root + QLatin1Char('/') + take.id + QStringLiteral(".receipt"));
}

RecordList<Take> Vault::captureReceipts() const {
    const QDir folder(m_root);
    if (!folder.exists())
        throw FileError(ENOENT, "list", m_root);
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    RecordList<Take> takes;
    for (const QString &name : names) {
        if (!name.endsWith(QLatin1String(".receipt")))
            continue;
        const QString id = name.chopped(QLatin1String(".receipt").size());
        try {
            takes.append(Json::decode<Take>(
                openFile(m_root + QLatin1Char('/') + name, QStringLiteral("receipt-") + id, unlimited)));
        } catch (const std::exception &) {
            // One damaged receipt must not hide every other interrupted recording. It stays where it is.
        }
    }
    return takes;
}

void Vault::removeCaptureReceipt(const QString &id) const {
    checkTakeId(id);
    const QString path = m_root + QLatin1Char('/') + id + QStringLiteral(".receipt");
    if (::unlink(Posix::path(path).constData()) != 0)
        throw FileError(errno, "remove", path);
}

void Vault::exportCopy(const QString &source, const QString &destination) {
    FileDescriptor input(Posix::open(source, O_RDONLY));
    if (!input.isOpen())
        throw FileError(errno, "open", source);
    struct stat info {};
    if (::fstat(input.get(), &info) != 0)
        throw FileError(errno, "stat", source);

    const QString tempPath = Posix::parentFolder(destination) + QStringLiteral("/.dudidir-export-") +
                             Text::newUuid() + QStringLiteral(".tmp");
    FileDescriptor output(Posix::open(tempPath, O_WRONLY | O_CREAT | O_EXCL, info.st_mode & 0777));
    if (!output.isOpen())
        throw FileError(errno, "create", tempPath);
    TemporaryFile temp(tempPath);

    // Streamed: an export never holds the take in memory.
    Posix::copyAll(input.get(), source, output.get(), tempPath);
    commitTemporary(output, temp, destination);
    // The new name is made durable too, so that an export reported as saved is still there after a crash.
    // The user's folder may sit on a file system that cannot sync folders: the copy is in place and whole
    // either way, so a failure here does not undo the export.
    Posix::syncFolder(Posix::parentFolder(destination));
}
