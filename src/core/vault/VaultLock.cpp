#include "VaultLock.h"

#include "DudidirError.h"
#include "FileError.h"
#include "Posix.h"

#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The holders of this process, by folder. Vaults are opened on the main thread and on the thread that reads
// the workspace at the start, so the table is guarded.
std::mutex registryGuard;
QHash<QString, std::weak_ptr<const VaultLock>> &registry() {
    static QHash<QString, std::weak_ptr<const VaultLock>> locks;
    return locks;
}

} // namespace

const QString VaultLock::heldElsewhere = QStringLiteral(
    "This work is open in another copy of ORV Voridez on this computer. Close it there, then open it here.");

VaultLock::VaultLock(QString root, FileDescriptor file)
    : m_root(std::move(root))
    , m_file(std::move(file)) {}

VaultLock::~VaultLock() {
    // Let go of the lock before waiting for the table, so that a holder taking this folder's place now finds
    // it free.
    m_file.close();
    const std::lock_guard guard(registryGuard);
    // A new holder may have taken this folder's place after the last reference went; only an expired entry
    // is ours to remove.
    const auto found = registry().constFind(m_root);
    if (found != registry().constEnd() && found->expired())
        registry().erase(found);
}

std::shared_ptr<const VaultLock> VaultLock::acquire(const QString &root) {
    const std::lock_guard guard(registryGuard);
    if (const std::shared_ptr<const VaultLock> held = registry().value(root).lock())
        return held;

    const QString path = root + QStringLiteral("/lock");
    FileDescriptor file(Posix::open(path, O_RDWR | O_CREAT, 0600));
    if (!file.isOpen() && (errno == EROFS || errno == EACCES)) {
        // A lock taken through a descriptor opened for reading holds just the same.
        file = FileDescriptor(Posix::open(path, O_RDONLY));
        if (!file.isOpen() && errno == ENOENT)
            errno = EROFS;
    }
    if (!file.isOpen() && errno != EROFS)
        throw FileError(errno, "open", path);
    if (file.isOpen()) {
        ::fchmod(file.get(), 0600);
        // A holder of this process that is going away lets go a moment after its last reference: it is
        // waited for, briefly; another process is not.
        const bool leaving = registry().contains(root);
        int result;
        for (int attempt = 0;; ++attempt) {
            result = ::flock(file.get(), LOCK_EX | LOCK_NB);
            if (result == 0 || (errno != EINTR && (errno != EWOULDBLOCK || !leaving || attempt >= 200)))
                break;
            if (errno == EWOULDBLOCK)
                ::usleep(1000);
        }
        if (result != 0) {
            if (errno == EWOULDBLOCK)
                throw DudidirError::invalid(heldElsewhere);
            // A file system that keeps no locks (some network shares) must not keep the person from their
            // work: the vault opens unlocked there, as it always did.
            if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS)
                throw FileError(errno, "lock", path);
        }
    }
    std::shared_ptr<const VaultLock> lock(new VaultLock(root, std::move(file)));
    registry().insert(root, lock);
    return lock;
}
