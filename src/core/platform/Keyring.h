#pragma once

#include "SecretsBackend.h"

// The desktop keyring through the Secret Service D-Bus interface (libsecret, synchronous calls). Items carry
// exactly two attributes, service and account, and binary values. It always talks to the daemon: libsecret's
// fallback to a plain file is never used, so a missing daemon is an error, not a silent file.
class Keyring : public SecretsBackend {
public:
    void store(const QString &service, const QString &account, const QByteArray &value) override;
    std::optional<QByteArray> lookup(const QString &service, const QString &account) override;
    void erase(const QString &service, const QString &account) override;
};
