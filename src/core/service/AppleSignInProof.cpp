/*
 * Draws two random secrets when constructed and ties the legs of one sign-in together with them.
 * The verifier leaves as a hash in request and in the clear in exchange, so that the service can
 * match the two; the state must come back unchanged in the credential. The challenge read in
 * between carries the time limits that exchange enforces.
 */
#include "AppleSignInProof.h"

#include "BrowserProof.h"
#include "DudidirAPI.h"
#include "DudidirError.h"

#include <QRegularExpression>

#include <cmath>

namespace {

DudidirError unverified() {
    return DudidirError::invalid(QStringLiteral("Apple sign-in could not be verified. Start again."));
}

// 43 characters are what 32 bytes take in unpadded base64url (256 bits at 6 per character, rounded
// up). The pattern is anchored, so the whole text has to match.
bool isToken(const QString &text) {
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43,128}")));
    return shape.match(text).hasMatch();
}

} // namespace

AppleSignInProof::AppleSignInProof()
    : m_verifier(BrowserProof::randomSecret())
    , m_state(BrowserProof::randomSecret()) {}

QJsonObject AppleSignInProof::request(const QString &audience) const {
    if (audience.isEmpty())
        throw DudidirError::invalid(QStringLiteral("This app\u2019s Apple sign-in identity is unavailable."));
    return QJsonObject{
        {QStringLiteral("audience"), audience},
        {QStringLiteral("codeChallenge"), BrowserProof::challenge(m_verifier)},
        {QStringLiteral("codeChallengeMethod"), QStringLiteral("S256")},
    };
}

AppleChallenge AppleSignInProof::challenge(const QJsonObject &reply, double now) const {
    const QJsonValue success = reply.value(QStringLiteral("success"));
    if (!success.isBool() || !success.toBool())
        throw unverified();
    const QString id = DudidirAPI::text(reply.value(QStringLiteral("challengeId")));
    const QString nonce = DudidirAPI::text(reply.value(QStringLiteral("nonce")));
    if (!isToken(id) || !isToken(nonce))
        throw unverified();
    // A Boolean is never a lifetime, though JSON readers elsewhere might read true as 1.
    const QJsonValue expiresIn = reply.value(QStringLiteral("expiresIn"));
    const double lifetime = expiresIn.isDouble() ? expiresIn.toDouble() : 0;
    // Accepts whole seconds from 1 to 300. A missing or non-numeric lifetime was read as 0 and
    // fails the lower bound; 299.5 fails because it rounds to 300. With now at 1000 and a lifetime
    // of 300, exchange still works at 1299 and refuses at 1300.
    if (lifetime < 1 || lifetime > 300 || lifetime != std::round(lifetime))
        throw unverified();
    return AppleChallenge{id, nonce, now, now + lifetime};
}

QJsonObject AppleSignInProof::exchange(const AppleCredential &credential, const AppleChallenge &challenge,
                                       double now) const {
    // A time before the receipt means that the clock was set back, which leaves the challenge's
    // age unknown.
    if (now < challenge.receivedAt || now >= challenge.expiresAt)
        throw DudidirError::invalid(QStringLiteral("Apple sign-in expired. Please start again."));
    const qsizetype tokenBytes = credential.identityToken.toUtf8().size();
    // An absent state compares unequal to m_state and is refused as well. The limit counts UTF-8
    // bytes, not characters.
    if (credential.state != m_state || tokenBytes == 0 || tokenBytes > 20000)
        throw DudidirError::invalid(
            QStringLiteral("Apple did not return a sign-in response for this request."));

    QJsonObject body{
        {QStringLiteral("idToken"), credential.identityToken},
        {QStringLiteral("challengeId"), challenge.id},
        {QStringLiteral("codeVerifier"), m_verifier},
    };
    // Leaves absent and empty values out of the body instead of sending empty strings.
    const auto addPresent = [&body](const QString &key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            body.insert(key, *value);
    };
    addPresent(QStringLiteral("authorizationCode"), credential.authorizationCode);
    addPresent(QStringLiteral("firstName"), credential.firstName);
    addPresent(QStringLiteral("lastName"), credential.lastName);
    return body;
}
