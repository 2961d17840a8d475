/*
 * Takes a user through sign-in by password, browser, passkey or Apple. Each entry point does
 * nothing while the store is busy or recording; otherwise it marks the store busy and passes its
 * own steps to concludeSignIn, which waits for them, reports a failure and clears the progress
 * state. The steps differ in how they obtain a reply from the service, but all end in
 * completeSignIn, which either keeps a second-factor challenge or opens the workspace. After a
 * wait, a Session tells the steps whether to go on, and no member is touched once it reports gone.
 */
#include "DudidirStore.h"

#include "AlertText.h"
#include "AppleSignInFlow.h"
#include "Clock.h"
#include "PasskeyProof.h"
#include "Secrets.h"
#include "SignInResponse.h"
#include "Text.h"
#include "platform/SignInCancelled.h"

#include <QGuiApplication>

namespace {

const QString verifying = QStringLiteral("Verifying sign-in…");

// The kind of an exception_ptr can only be learnt by rethrowing it. The pointer must not be null.
bool isCancellation(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SignInCancelled &) {
        return true;
    } catch (...) {
    }
    return false;
}

} // namespace

// Serves both password steps, so unlike the other methods it leaves m_challenge in place:
// passwordSteps reads it to choose the request.
QCoro::Task<> DudidirStore::signIn(QString email, QString password, QString code) {
    if (m_busy || m_isRecording)
        co_return;
    setBusy(true);
    setError(std::nullopt);
    setSignInStatus(verifying);
    // A QCoro task starts running when it is created, so the busy flag and status are set before
    // this call. Anything the steps throw is kept in the task until concludeSignIn awaits it.
    co_await concludeSignIn(passwordSteps(std::move(email), std::move(password), std::move(code)));
}

QCoro::Task<> DudidirStore::signInWithBrowser(QString method) {
    if (m_busy || m_isRecording)
        co_return;
    setBusy(true);
    setBrowserMethod(method);
    // Drops a half-finished password sign-in; the next signIn starts from the password again.
    setChallenge(std::nullopt);
    setError(std::nullopt);
    co_await concludeSignIn(browserSteps(std::move(method)));
}

QCoro::Task<> DudidirStore::signInWithPasskey() {
    if (m_busy || m_isRecording)
        co_return;
    setBusy(true);
    setPasskeyWaiting(true);
    // Cleared for each attempt, or an earlier cancellation would make a later genuine failure read
    // as cancelled.
    m_passkeyCancelled = false;
    setChallenge(std::nullopt);
    setError(std::nullopt);
    co_await concludeSignIn(passkeySteps());
}

QCoro::Task<> DudidirStore::signInWithApple() {
    if (m_busy || m_isRecording)
        co_return;
    setBusy(true);
    setChallenge(std::nullopt);
    setError(std::nullopt);
    co_await concludeSignIn(appleSteps());
}

// Tests only gone(), not current(): after a reset the store still has to leave its busy state, or
// no further sign-in could start.
QCoro::Task<> DudidirStore::concludeSignIn(QCoro::Task<> steps) {
    const Session alive = session();
    std::exception_ptr failure;
    try {
        co_await steps;
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.gone())
        co_return;
    if (failure)
        handleSignInError(failure);
    setBusy(false);
    setBrowserMethod(std::nullopt);
    setPasskeyWaiting(false);
    setSignInStatus(std::nullopt);
}

QCoro::Task<> DudidirStore::passwordSteps(QString email, QString password, QString code) {
    const Session alive = session();
    QJsonObject reply;
    if (!m_challenge) {
        m_api->reset();
        // Only the email is trimmed; spaces in a password may be part of it.
        const QJsonObject body{{QStringLiteral("email"), Text::trimHorizontalSpace(email)},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("client"), QStringLiteral("mobile")}};
        reply = co_await m_api->anonymous(QStringLiteral("/auth/login"), body);
    } else {
        // The second step answers the challenge alone; the password is not sent again.
        QJsonObject body = *m_challenge;
        // The code goes into a copy. With no workspace open, a refused code leaves m_challenge as
        // it was, and the next signIn comes back to this branch.
        body.insert(QStringLiteral("code"), code);
        body.insert(QStringLiteral("client"), QStringLiteral("mobile"));
        reply = co_await m_api->anonymous(QStringLiteral("/auth/2fa/verify"), body);
    }
    if (alive.gone())
        co_return;
    co_await completeSignIn(reply);
}

QCoro::Task<> DudidirStore::browserSteps(QString method) {
    m_api->reset();
    // Taken after the reset above, so that this flow's own reset does not count as a change.
    const Session asked = session();
    const QJsonObject exchange = co_await m_browserSignIn->open(method);
    // Throws if the sign-in was overtaken while the browser was open, before the exchange is sent.
    asked.check();
    setBrowserMethod(std::nullopt);
    setSignInStatus(verifying);
    const QJsonObject reply = co_await m_api->anonymous(QStringLiteral("/auth/mobile/exchange"), exchange);
    if (asked.gone())
        co_return;
    co_await completeSignIn(reply);
}

QCoro::Task<> DudidirStore::passkeySteps() {
    m_api->reset();
    const Session asked = session();
    try {
        const QJsonObject options =
            co_await m_api->anonymous(QStringLiteral("/webauthn/authenticate/begin"), QJsonObject());
        const PasskeyProof proof(options, Clock::now());
        asked.check();
        const QJsonObject assertion = co_await m_nativePasskey->open(proof);
        asked.check();
        // The prompt is over; from here cancelPasskeyPrompt does nothing and the verification runs
        // to its end.
        setPasskeyWaiting(false);
        setSignInStatus(verifying);
        const QJsonObject reply =
            co_await m_api->anonymous(QStringLiteral("/webauthn/authenticate/complete"), assertion);
        if (asked.gone())
            co_return;
        co_await completeSignIn(reply);
    } catch (...) {
        // A prompt cancelled from outside ends as cancelled, whatever the reset did to the steps meanwhile.
        if (!asked.gone() && m_passkeyCancelled)
            throw SignInCancelled();
        throw;
    }
}

QCoro::Task<> DudidirStore::appleSteps() {
    if (!m_appleSignInConfigured)
        throw DudidirError::invalid(
            QStringLiteral("Sign in with Apple is not available in this version of Voridez."));
    m_api->reset();
    const Session asked = session();
    // Each leg of the flow first makes sure the sign-in it belongs to is still the current one.
    const AppleSignInFlow::Post post = [this, asked](const QString &path, const QJsonObject &body) {
        asked.check();
        return m_api->anonymous(path, body);
    };
    const AppleSignInFlow::Authorize authorize = [this, asked](const QString &nonce, const QString &state) {
        asked.check();
        return m_appleSignIn.open(nonce, state);
    };
    QCoro::Task<QJsonObject> flow =
        AppleSignInFlow::complete(QGuiApplication::desktopFileName(), post, authorize);
    const QJsonObject reply = co_await flow;
    asked.check();
    co_await completeSignIn(reply);
}

// A second-factor reply ends normally: concludeSignIn clears the busy state, the challenge stays,
// and the next signIn sends the code to /auth/2fa/verify.
QCoro::Task<> DudidirStore::completeSignIn(QJsonObject reply) {
    const SignInResponse response = SignInResponse::read(reply);
    if (response.kind() == SignInResponse::Kind::secondFactor) {
        setChallenge(response.payload());
        co_return;
    }
    const Session alive = session();
    std::exception_ptr failure;
    try {
        co_await openSignedInWorkspace(response.payload());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (!alive.gone()) {
        // The service accepted the sign-in but the workspace did not open: nothing of it may stay behind.
        m_api->reset();
        Secrets::remove(refreshItem);
        Secrets::remove(activeOwnerItem);
        setChallenge(std::nullopt);
    }
    // Passed on after the clean-up, so that concludeSignIn shows why the workspace did not open.
    std::rethrow_exception(failure);
}

// A cancellation is the user's choice and becomes a notice, not an error.
void DudidirStore::handleSignInError(std::exception_ptr error) {
    if (isCancellation(error)) {
        setNotice(QStringLiteral("Sign-in cancelled. Choose a method when you’re ready."));
        return;
    }
    // Without an open workspace there is nothing to lock: a refused sign-in only shows its message.
    if (!m_workspace) {
        setError(alertText(error));
        return;
    }
    handle(error);
}

// Forgets a pending challenge so that signIn asks with the password again. Ignored while busy,
// since the reset would cut off the steps under way.
void DudidirStore::restartSignIn() {
    if (m_busy)
        return;
    m_api->reset();
    setChallenge(std::nullopt);
    setError(std::nullopt);
}

void DudidirStore::cancelPasskeyPrompt() {
    if (!m_passkeyWaiting)
        return;
    // Set before the reset and the cancel, because either can make passkeySteps fail, and its
    // catch reads this flag to report a cancellation instead of that failure.
    m_passkeyCancelled = true;
    m_api->reset();
    m_nativePasskey->cancel();
}

// Changes no state itself; concludeSignIn clears the busy flag and browser method once the awaited
// steps end.
void DudidirStore::cancelBrowserSignIn() {
    m_browserSignIn->cancel();
}
