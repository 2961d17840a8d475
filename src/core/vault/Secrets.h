#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class SecretsBackend;

// The few small secrets of the system (vault keys, the refresh token, the active owner), kept in the desktop
// keyring under one fixed service name. Only "no such item" reads as nothing; every other keyring failure
// throws DudidirError::invalid with one of two fixed sentences. Nothing is ever written anywhere else.
namespace Secrets {

// Stores the bytes under `name`, replacing any value there.
void write(const QByteArray &data, const QString &name);
// The bytes stored under `name`, or nothing when no such item exists.
std::optional<QByteArray> read(const QString &name);
// Deletes the item if it exists; never fails.
void remove(const QString &name);

// Replaces the keyring (tests install an in-memory one); nullptr restores the desktop keyring.
void setBackend(std::shared_ptr<SecretsBackend> backend);

} // namespace Secrets
