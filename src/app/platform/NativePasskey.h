#pragma once

#include "PasskeyProof.h"
#include "PendingResult.h"
#include "SecurityKey.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Passkey sign-in with a security key: one prompt at a time, answered by the key (touch and user
// verification, with the key's PIN when it asks for one) or ended by cancel(), closing the main window, or
// the guard after 60 seconds. The key is asked on a worker thread; everything else runs on the main thread.
class NativePasskey final : public QObject {
    Q_OBJECT

public:
    // Finds the key to ask; none when no key is plugged in.
    using KeyFinder = std::function<std::shared_ptr<SecurityKey>()>;

    explicit NativePasskey(QObject *parent = nullptr);
    // Tests pass their own key and guard time; while a prompt waits, its guard is the child QTimer named
    // "passkeyGuard".
    NativePasskey(KeyFinder findKey, std::chrono::milliseconds guard, QObject *parent = nullptr);
    ~NativePasskey() override;

    // Security keys are reached through libfido2, which is always part of this build.
    static bool isConfigured() { return true; }

    // Runs the prompt for the proof and returns the body of "/webauthn/authenticate/complete".
    QCoro::Task<QJsonObject> open(PasskeyProof proof);
    // Ends a waiting prompt with SignInCancelled; harmless when none waits.
    void cancel();
    // Continues a prompt after pinRequested() with the PIN the user typed.
    void submitPin(const QString &pin);

    // The window the prompt belongs to: the one named "workspace", else the one titled "ORV Voridez".
    static QWindow *workspaceWindow(const QList<QWindow *> &windows);
    // The client data a browser would send for this proof; the key signs its SHA-256 digest.
    static QByteArray clientDataJSON(const PasskeyProof &proof);

    bool isOpen() const { return m_continuation.isPending(); }
    // Nothing of an attempt is held any more: no answer pending, no key request, proof, guard or window.
    bool isIdle() const;

signals:
    // The key wants its PIN (again, when `wrongPin`). The prompt waits for submitPin() or cancel().
    void pinRequested(bool wrongPin);

private:
    void ask(const std::optional<QString> &pin);
    void answered(const std::shared_ptr<SecurityKey> &key, const SecurityKey::Result &result);

    KeyFinder m_findKey;
    std::chrono::milliseconds m_guard;
    PendingResult<QJsonObject> m_continuation;
    std::shared_ptr<SecurityKey> m_key;
    std::optional<PasskeyProof> m_proof;
    std::unique_ptr<QTimer> m_timeout;
    QPointer<QWindow> m_presentation;
    QByteArray m_clientData;
    bool m_awaitingPin = false;
};
