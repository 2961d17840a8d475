/*
 * Sorts a sign-in reply by testing its fields in a fixed order: second factor, forced password
 * change, tokens, then error text. The first match decides, so moving a test changes the outcome
 * for replies that carry several of these fields.
 */
#include "SignInResponse.h"

#include "DudidirAPI.h"
#include "DudidirError.h"
#include "Text.h"

SignInResponse::SignInResponse(Kind kind, QJsonObject payload)
    : m_kind(kind)
    , m_payload(std::move(payload)) {}

SignInResponse SignInResponse::read(const QJsonObject &reply) {
    const auto text = [&reply](const char *key) { return DudidirAPI::text(reply.value(QLatin1String(key))); };
    // Only a JSON true counts; the string "true" or the number 1 does not.
    const auto isTrue = [&reply](const char *key) {
        const QJsonValue value = reply.value(QLatin1String(key));
        return value.isBool() && value.toBool();
    };

    // A second factor wins even over a reply that also carries tokens.
    if (isTrue("requiresTwoFactor")) {
        const QString userId = text("userId");
        if (userId.isEmpty())
            throw DudidirError::invalid(QStringLiteral("The sign-in challenge was incomplete. Start again."));
        // Built afresh rather than copied, so tokens in the same reply do not travel on with the
        // challenge.
        QJsonObject challenge{{QStringLiteral("userId"), userId}};
        const QString twoFactorChallenge = text("twoFactorChallenge");
        if (!twoFactorChallenge.isEmpty())
            challenge.insert(QStringLiteral("twoFactorChallenge"), twoFactorChallenge);
        return SignInResponse(Kind::secondFactor, challenge);
    }
    if (isTrue("requiresPasswordChange"))
        throw DudidirError::invalid(
            QStringLiteral("Change your password on the ORV website, then sign in here. Use "
                           "Forgot password if you need a reset link."));
    // One token without the other is no session and falls through to the error text.
    if (!text("token").isEmpty() && !text("refreshToken").isEmpty())
        return SignInResponse(Kind::session, reply);

    QString message = text("message");
    if (message.isEmpty())
        message = text("error");
    if (message.isEmpty())
        throw DudidirError::invalid(QStringLiteral("ORV could not complete sign-in. Please try again."));
    // The service's own sentence is shown, cut by graphemes so that a combined character is not
    // split.
    throw DudidirError::invalid(Text::leftGraphemes(message, 600));
}
