#include "NativePasskey.h"

#include "Clock.h"
#include "Crypto.h"
#include "DudidirError.h"
#include "Fido2SecurityKey.h"
#include "SecurityKeyError.h"
#include "SignInCancelled.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr std::chrono::milliseconds promptGuard{60'000};

DudidirError notAvailable() {
    return DudidirError::invalid(QStringLiteral(
        "Passkey sign-in is not available on this computer. Choose Passkey in browser to continue."));
}

} // namespace

NativePasskey::NativePasskey(QObject *parent)
    : NativePasskey(&Fido2SecurityKey::first, promptGuard, parent) {}

NativePasskey::NativePasskey(KeyFinder findKey, std::chrono::milliseconds guard, QObject *parent)
    : QObject(parent)
    , m_findKey(std::move(findKey))
    , m_guard(guard) {}

NativePasskey::~NativePasskey() {
    // A key left waiting would keep its worker thread busy until someone touched it.
    cancel();
}

bool NativePasskey::isIdle() const {
    return !m_continuation.isPending() && !m_key && !m_proof && !m_timeout && !m_presentation;
}

QCoro::Task<QJsonObject> NativePasskey::open(PasskeyProof proof) {
    if (!isConfigured())
        throw notAvailable();
    if (m_continuation.isPending())
        throw DudidirError::invalid(QStringLiteral("A passkey prompt is already open."));
    QWindow *anchor = workspaceWindow(QGuiApplication::topLevelWindows());
    if (!anchor || !anchor->isVisible())
        throw DudidirError::invalid(
            QStringLiteral("Open the Voridez sign-in window before using a passkey."));
    std::shared_ptr<SecurityKey> key = m_findKey();
    if (!key)
        throw notAvailable();

    m_presentation = anchor;
    m_proof = std::move(proof);
    m_clientData = clientDataJSON(*m_proof);
    m_key = std::move(key);
    QFuture<QJsonObject> answer = m_continuation.begin();
    ask(std::nullopt);
    // A child with a name, so that a test can find the guard and let it run out.
    m_timeout = std::make_unique<QTimer>(this);
    m_timeout->setObjectName(QStringLiteral("passkeyGuard"));
    m_timeout->setSingleShot(true);
    connect(m_timeout.get(), &QTimer::timeout, this, &NativePasskey::cancel);
    m_timeout->start(m_guard);

    QPointer<NativePasskey> self(this);
    // A cancelled prompt winds up only on the next turn of the event loop; by then a new prompt may have
    // opened, whose key, proof and guard are not this one's to clear.
    const std::shared_ptr<SecurityKey> attemptKey = m_key;
    std::exception_ptr failure;
    QJsonObject body;
    try {
        body = co_await answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && m_key == attemptKey) {
        m_timeout.reset();
        m_key.reset();
        m_proof.reset();
        m_presentation.clear();
        m_clientData.clear();
        m_awaitingPin = false;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return body;
}

void NativePasskey::cancel() {
    if (m_key)
        m_key->cancel();
    m_continuation.fail(std::make_exception_ptr(SignInCancelled()));
}

void NativePasskey::submitPin(const QString &pin) {
    if (!m_awaitingPin || !m_key || !m_continuation.isPending())
        return;
    m_awaitingPin = false;
    ask(pin);
}

void NativePasskey::ask(const std::optional<QString> &pin) {
    std::shared_ptr<SecurityKey> key = m_key;
    const QByteArray hash = Crypto::sha256(m_clientData);
    auto *watcher = new QFutureWatcher<SecurityKey::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        answered(key, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [key, hash, pin, rp = PasskeyProof::rp()] { return key->assertion(rp, hash, pin); }));
}

void NativePasskey::answered(const std::shared_ptr<SecurityKey> &key, const SecurityKey::Result &result) {
    // Only the request of the current attempt may answer; a late one after a cancel changes nothing.
    if (key != m_key || !m_continuation.isPending())
        return;
    switch (result.outcome) {
    case SecurityKey::Result::Outcome::pinRequired:
        m_awaitingPin = true;
        emit pinRequested(result.wrongPin);
        return;
    case SecurityKey::Result::Outcome::signed_: {
        if (!m_proof)
            return;
        const SecurityKey::Assertion &assertion = result.assertion;
        try {
            m_continuation.resume(m_proof->body(assertion.id, m_clientData, assertion.authenticatorData,
                                                assertion.signature, assertion.userHandle, Clock::now()));
        } catch (...) {
            m_continuation.fail(std::current_exception());
        }
        return;
    }
    case SecurityKey::Result::Outcome::cancelled:
        m_continuation.fail(std::make_exception_ptr(SignInCancelled()));
        return;
    case SecurityKey::Result::Outcome::failed:
        m_continuation.fail(std::make_exception_ptr(SecurityKeyError(result.error)));
        return;
    }
}

QWindow *NativePasskey::workspaceWindow(const QList<QWindow *> &windows) {
    for (QWindow *window : windows) {
        if (window && window->objectName() == QStringLiteral("workspace"))
            return window;
    }
    for (QWindow *window : windows) {
        if (window && window->title() == QStringLiteral("ORV Voridez"))
            return window;
    }
    return nullptr;
}

QByteArray NativePasskey::clientDataJSON(const PasskeyProof &proof) {
    // The members in the order browsers write them. The challenge is base64url text and the origin a fixed
    // address, so neither needs escaping.
    return QByteArrayLiteral(R"({"type":"webauthn.get","challenge":")") + proof.challenge().toLatin1() +
           QByteArrayLiteral(R"(","origin":")") + PasskeyProof::origin().toUtf8() +
           QByteArrayLiteral(R"(","crossOrigin":false})");
}
