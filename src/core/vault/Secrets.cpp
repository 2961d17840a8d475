/*
 * Passes each store, lookup and erase to one process-wide backend and turns a keyring failure into
 * an error fit for the user. The backend lives in `installed()`, which `setBackend` can replace;
 * `write`, `read` and `remove` take it from there on each call. Only `remove` swallows a
 * KeyringError.
 */
#include "Secrets.h"

#include "DudidirEnvironment.h"
#include "DudidirError.h"
#include "Keyring.h"
#include "KeyringError.h"

namespace Secrets {
namespace {

// Built on first use, so no keyring object exists until a call needs one. Returned by reference
// because `setBackend` assigns through it.
std::shared_ptr<SecretsBackend> &installed() {
    static std::shared_ptr<SecretsBackend> backend = std::make_shared<Keyring>();
    return backend;
}

// Two fixed sentences; the number tells a developer which keyring failure it was.
DudidirError saveFailure(int status) {
    return DudidirError::invalid(
        QStringLiteral("The system keyring could not save the credential (%1).").arg(status));
}

DudidirError unlockFailure(int status) {
    return DudidirError::invalid(
        QStringLiteral("The system keyring could not unlock this workspace (%1).").arg(status));
}

} // namespace

void write(const QByteArray &data, const QString &name) {
    // Holding a share of its own keeps this backend alive until the call ends, even if
    // `setBackend` replaces it meanwhile.
    const std::shared_ptr<SecretsBackend> backend = installed();
    try {
        backend->store(DudidirEnvironment::credentialService, name, data);
    } catch (const KeyringError &error) {
        throw saveFailure(error.status());
    }
}

std::optional<QByteArray> read(const QString &name) {
    const std::shared_ptr<SecretsBackend> backend = installed();
    try {
        return backend->lookup(DudidirEnvironment::credentialService, name);
    } catch (const KeyringError &error) {
        throw unlockFailure(error.status());
    }
}

void remove(const QString &name) {
    const std::shared_ptr<SecretsBackend> backend = installed();
    try {
        backend->erase(DudidirEnvironment::credentialService, name);
    } catch (const KeyringError &) {
        // Removal is best effort: a keyring that cannot be reached keeps nothing we could clear.
    }
}

void setBackend(std::shared_ptr<SecretsBackend> backend) {
    installed() = backend ? std::move(backend) : std::make_shared<Keyring>();
}

} // namespace Secrets
