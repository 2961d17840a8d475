/*
 * Runs the sign-in's legs in sequence, holding one proof in the coroutine's frame so that its
 * verifier and state tie them together.
 */
#include "AppleSignInFlow.h"

#include "AppleSignInProof.h"
#include "Clock.h"

QCoro::Task<QJsonObject> AppleSignInFlow::complete(QString audience, Post post, Authorize authorize,
                                                   std::function<double()> now) {
    if (!now)
        now = &Clock::now;
    const AppleSignInProof proof;
    const QJsonObject request = proof.request(audience);
    const QJsonObject reply = co_await post(QStringLiteral("/auth/apple/native/challenge"), request);
    const AppleChallenge challenge = proof.challenge(reply, now());
    const AppleCredential credential = co_await authorize(challenge.nonce, proof.state());
    // The clock is read again, because the user may keep the Apple prompt open past the
    // challenge's expiry.
    const QJsonObject exchange = proof.exchange(credential, challenge, now());
    co_return co_await post(QStringLiteral("/auth/apple/native"), exchange);
}
