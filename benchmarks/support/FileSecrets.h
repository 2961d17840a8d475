#pragma once

#include "SecretsBackend.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// A keyring that lives in memory and can be handed to another process as a file: what a benchmark leaves
// for the application it starts, instead of the desktop's Secret Service.
class FileSecrets : public SecretsBackend {
public:
    void store(const QString &service, const QString &account, const QByteArray &value) override;
    std::optional<QByteArray> lookup(const QString &service, const QString &account) override;
    void erase(const QString &service, const QString &account) override;

    void save(const QString &path) const;
    void load(const QString &path);

private:
    QHash<QString, QByteArray> m_items;
};
