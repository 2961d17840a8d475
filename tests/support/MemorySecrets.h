#pragma once

#include "SecretsBackend.h"

#include <QHash>
#include <QPair>

#include <optional>

// An in-memory keyring for tests. `failWith` makes every later call fail as a keyring error with that status,
// to stand in for a locked or unreachable keyring.
class MemorySecrets : public SecretsBackend {
public:
    void store(const QString &service, const QString &account, const QByteArray &value) override;
    std::optional<QByteArray> lookup(const QString &service, const QString &account) override;
    void erase(const QString &service, const QString &account) override;

    void failWith(std::optional<int> status) { m_failure = status; }
    // Every item, keyed by (service, account).
    const QHash<QPair<QString, QString>, QByteArray> &items() const { return m_items; }

private:
    void check() const;

    QHash<QPair<QString, QString>, QByteArray> m_items;
    std::optional<int> m_failure;
};
