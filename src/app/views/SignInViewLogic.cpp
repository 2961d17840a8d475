/*
 * Chooses the sign-in screen's texts and button states from flags passed in on each call, keeping
 * none itself. The challenge flag switches title, subtitle, button and required fields together
 * from the e-mail form to the code step.
 */
#include "SignInViewLogic.h"

#include "DudidirEnvironment.h"
#include "platform/AppleSignIn.h"
#include "platform/NativePasskey.h"

#include <QUrl>

bool SignInViewLogic::appleConfigured() const {
    return AppleSignIn::isConfigured();
}

bool SignInViewLogic::passkeyConfigured() const {
    return NativePasskey::isConfigured();
}

QString SignInViewLogic::title(bool challenge) const {
    return challenge ? QStringLiteral("Verify it’s you.") : QStringLiteral("Welcome back.");
}

QString SignInViewLogic::subtitle(bool challenge) const {
    return challenge ? QStringLiteral("Enter the code from your authenticator app.")
                     : QStringLiteral("Bring your next casting day into focus.");
}

QString SignInViewLogic::submitTitle(bool challenge) const {
    return challenge ? QStringLiteral("Verify and sign in") : QStringLiteral("Continue with email");
}

bool SignInViewLogic::submitEnabled(bool busy, bool challenge, const QString &email, const QString &password,
                                    const QString &code) const {
    // Being busy comes first and blocks both steps, whatever has been typed.
    if (busy)
        return false;
    // In the code step the e-mail and password are not looked at, so they may be empty.
    if (challenge)
        return !code.isEmpty();
    return !email.isEmpty() && !password.isEmpty();
}

bool SignInViewLogic::showsProgress(bool busy, bool hasStatus) const {
    return busy && hasStatus;
}

bool SignInViewLogic::rehearsalEnabled(bool busy, bool isRecording) const {
    return !busy && !isRecording;
}

bool SignInViewLogic::passkeyOpensHelp() const {
    return !passkeyConfigured();
}

QString SignInViewLogic::forgotPasswordAddress() const {
    // Strict mode rejects a malformed address instead of repairing it. One without a scheme can
    // still be valid to QUrl, but it is relative, so it also gives an empty string.
    const QUrl address(DudidirEnvironment::webOrigin + QStringLiteral("/forgot-password"), QUrl::StrictMode);
    return address.isValid() && !address.isRelative() ? address.toString() : QString();
}
