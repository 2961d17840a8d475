// The reader of sign-in replies: any JSON object either asks for a second factor with the reply's own user
// id, carries a session with both tokens, or fails with the user's sentence.

#include "DudidirError.h"
#include "FuzzTarget.h"
#include "SignInResponse.h"

#include <QJsonDocument>
#include <QJsonObject>

// Inputs that are not valid JSON, or whose top level is an array, give no object and end early
// without any check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject reply = document.object();
    // Reads a missing key, a number or null as empty text, so a reply with "token": 5 counts as
    // having no token in the checks below.
    const auto text = [&reply](const char *key) {
        const QJsonValue value = reply.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    // Only the JSON value true counts; the text "true", the number 1 or a missing key leaves this
    // false.
    const bool twoFactor = reply.value(QLatin1String("requiresTwoFactor")) == QJsonValue(true);
    try {
        const SignInResponse response = SignInResponse::read(reply);
        if (response.kind() == SignInResponse::Kind::secondFactor) {
            FUZZ_CHECK(twoFactor);
            const QJsonObject &challenge = response.payload();
            FUZZ_CHECK(!text("userId").isEmpty());
            FUZZ_CHECK(challenge.value(QLatin1String("userId")).toString() == text("userId"));
            FUZZ_CHECK(challenge.value(QLatin1String("twoFactorChallenge")).toString() ==
                       text("twoFactorChallenge"));
            // The challenge holds the user id alone (size 1), or the id and a non-empty challenge
            // text (size 2), so any further field copied from the reply fails here.
            FUZZ_CHECK(challenge.size() == (text("twoFactorChallenge").isEmpty() ? 1 : 2));
        } else {
            FUZZ_CHECK(!twoFactor);
            FUZZ_CHECK(reply.value(QLatin1String("requiresPasswordChange")) != QJsonValue(true));
            FUZZ_CHECK(!text("token").isEmpty() && !text("refreshToken").isEmpty());
            FUZZ_CHECK(response.payload() == reply);
        }
    } catch (const DudidirError &error) {
        FUZZ_CHECK(error.kind() == DudidirError::Kind::invalid);
        FUZZ_CHECK(!error.errorDescription().isEmpty());
    }
    return 0;
}
