#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

// The proof of one passkey sign-in: the service's challenge, checked when the assertion options arrive, and
// the check of the assertion a security key returned before anything of it is sent. A proof is good for 60
// seconds after the options were read.
class PasskeyProof {
public:
    // Reads the reply of "/webauthn/authenticate/begin" at `now`. Throws DudidirError::invalid when it does
    // not ask for a discoverable credential of this relying party with a well-formed challenge.
    PasskeyProof(const QJsonObject &response, double now);

    // The body of "/webauthn/authenticate/complete" for an assertion. Throws DudidirError::invalid when the
    // assertion is stale, oversized, or not made for this challenge, origin and relying party with the user
    // present and verified.
    QJsonObject body(const QByteArray &id, const QByteArray &clientData, const QByteArray &authenticatorData,
                     const QByteArray &signature, const std::optional<QByteArray> &userHandle,
                     double now) const;

    // Bytes as base64url text without padding.
    static QString encode(QByteArrayView bytes);

    const QString &challenge() const { return m_challenge; }
    const QByteArray &challengeData() const { return m_challengeData; }
    double started() const { return m_started; }

    // The relying party (the web app's host) and the origin assertions must name.
    static const QString &rp();
    static const QString &origin();

private:
    // Strict: only the canonical unpadded encoding of 22 to 172 characters decodes.
    static std::optional<QByteArray> decode(const QString &text);

    QString m_challenge;
    QByteArray m_challengeData;
    double m_started;
};
