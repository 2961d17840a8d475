/*
 * Keeps secrets in a hash keyed by the (service, account) pair; each operation passes check()
 * first, which throws while a failure status is set, so a failing call leaves the stored items as
 * they were.
 */
#include "MemorySecrets.h"

#include "KeyringError.h"

void MemorySecrets::store(const QString &service, const QString &account, const QByteArray &value) {
    check();
    m_items.insert({service, account}, value);
}

std::optional<QByteArray> MemorySecrets::lookup(const QString &service, const QString &account) {
    check();
    const auto found = m_items.constFind({service, account});
    if (found == m_items.cend())
        return std::nullopt;
    return *found;
}

void MemorySecrets::erase(const QString &service, const QString &account) {
    check();
    m_items.remove({service, account});
}

void MemorySecrets::check() const {
    if (m_failure)
        throw KeyringError(*m_failure, "The in-memory keyring is set to fail.");
}
