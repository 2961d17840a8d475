#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One security key plugged into this computer, as the passkey prompt uses it. Tests replace it with a fake.
class SecurityKey {
public:
    // What the key signed, its authenticator data unwrapped to the raw bytes.
    struct Assertion {
        QByteArray id;
        QByteArray authenticatorData;
        QByteArray signature;
        QByteArray userHandle;
    };

    // How one request ended. Nothing is thrown across the worker thread.
    struct Result {
        enum class Outcome { signed_, pinRequired, cancelled, failed };
        Outcome outcome = Outcome::failed;
        Assertion assertion;
        // For pinRequired: the key refused the PIN given. For failed: the key's own error text.
        bool wrongPin = false;
        QString error;
    };

    virtual ~SecurityKey() = default;

    // Asks the key for an assertion for the relying party over the client data hash, with user verification
    // (by the key itself, or by the PIN when one is given). Blocks until the user answers or cancel() is
    // called; runs on a worker thread.
    virtual Result assertion(const QString &rp, const QByteArray &clientDataHash,
                             const std::optional<QString> &pin) = 0;
    // Ends a waiting assertion() with `cancelled`. Safe to call from another thread.
    virtual void cancel() = 0;
};
