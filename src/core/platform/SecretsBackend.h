#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where the small secrets live: items of binary value addressed by a service and an account. The real one is
// the desktop keyring; tests may install another. Failures throw KeyringError.
class SecretsBackend {
public:
    virtual ~SecretsBackend() = default;

    // Stores the value, replacing any value of the same service and account.
    virtual void store(const QString &service, const QString &account, const QByteArray &value) = 0;
    // The stored value, or nothing when no such item exists. Any other failure throws.
    virtual std::optional<QByteArray> lookup(const QString &service, const QString &account) = 0;
    // Deletes the item if it exists.
    virtual void erase(const QString &service, const QString &account) = 0;
};
