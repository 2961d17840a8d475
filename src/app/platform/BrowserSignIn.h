#pragma once

#include "BrowserSession.h"
#include "PendingResult.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// Browser sign-in: opens the web app's sign-in page in a sign-in window, waits for its return to the callback
// address and turns that into the body of the code exchange. One window at a time; each attempt has its own
// id, so a completion or cancel that arrives after its attempt ended changes nothing.
class BrowserSignIn final : public QObject {
    Q_OBJECT

public:
    // Makes the session for a start address; tests pass their own instead of the web sign-in window.
    using SessionFactory = std::function<std::unique_ptr<BrowserSession>(
        const QUrl &start, BrowserSession::Completion completion)>;

    explicit BrowserSignIn(SessionFactory sessionFactory = {}, QObject *parent = nullptr);
    ~BrowserSignIn() override;

    // Runs a sign-in with "google", "sso" or "passkey" and returns the body of "/auth/mobile/exchange".
    // Closing the window or cancel() ends it with SignInCancelled.
    QCoro::Task<QJsonObject> open(QString method);
    // Ends the current attempt as cancelled; nothing happens without one.
    void cancel();

    // A sign-in window is open.
    bool isOpen() const { return m_session != nullptr; }
    // Nothing of an attempt is held: no window, pending answer or attempt id.
    bool isIdle() const { return !m_session && !m_continuation.isPending() && !m_attempt; }

private:
    void finish(const std::optional<QUrl> &address, std::exception_ptr error, const QUuid &attempt);

    const SessionFactory m_sessionFactory;
    std::unique_ptr<BrowserSession> m_session;
    PendingResult<QUrl> m_continuation;
    std::optional<QUuid> m_attempt;
};
