#pragma once

#include "FileDescriptor.h"

#include <QString>

#include <memory>

// The one-writer promise of a vault folder: an exclusive lock on the folder's "lock" file, which the kernel
// lets go of when the process ends however it ends, so a crash never leaves a vault locked. Within one
// process every holder of a folder shares one lock (the store, its background work and a test's second look
// at the same folder are one writer); another process that asks for it is refused while it is held.
class VaultLock {
public:
    VaultLock(const VaultLock &) = delete;
    VaultLock &operator=(const VaultLock &) = delete;
    ~VaultLock();

    // The lock of the folder at `root` (which must exist), held until the last holder in this process lets
    // go. Throws DudidirError::invalid with the sentence below while another process holds it, and FileError
    // when the lock file cannot be opened. A folder on a disk that cannot be written, where nobody can write
    // the vault and no lock file was ever made, is held without one, and so is one on a file system that
    // keeps no locks.
    static std::shared_ptr<const VaultLock> acquire(const QString &root);

    // What the person reads when the vault is held elsewhere.
    static const QString heldElsewhere;

private:
    VaultLock(QString root, FileDescriptor file);

    QString m_root;
    FileDescriptor m_file;
};
