/*
 * Refuses every attempt: the unreached co_return makes open() a coroutine, so its DudidirError
 * surfaces when the task is awaited.
 */
#include "AppleSignIn.h"

#include "DudidirError.h"

QCoro::Task<AppleCredential> AppleSignIn::open(const QString &nonce, const QString &state) {
    Q_UNUSED(nonce)
    Q_UNUSED(state)
    throw DudidirError::invalid(
        QStringLiteral("Sign in with Apple is not available in this version of Voridez. "
                       "Use Google, a passkey, SSO, or your ORV password."));
    co_return AppleCredential{};
}
