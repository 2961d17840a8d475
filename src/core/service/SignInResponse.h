#pragma once

#include <QJsonObject>

// What a sign-in reply of the service asks for next, whichever call produced it: a second factor, or nothing
// more because it carries the session's tokens.
class SignInResponse {
public:
    enum class Kind { secondFactor, session };

    // Classifies the reply. Throws DudidirError::invalid with the user's sentence when it is neither.
    static SignInResponse read(const QJsonObject &reply);

    Kind kind() const { return m_kind; }
    // For a second factor: "userId" and, when the reply had one, "twoFactorChallenge"; nothing else of the
    // reply. For a session: the whole reply, unchanged.
    const QJsonObject &payload() const { return m_payload; }

private:
    SignInResponse(Kind kind, QJsonObject payload);

    Kind m_kind;
    QJsonObject m_payload;
};
