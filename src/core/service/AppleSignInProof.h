#pragma once

#include "AppleChallenge.h"
#include "AppleCredential.h"

#include <QJsonObject>
#include <QString>

// The secrets of one native Apple sign-in: the PKCE verifier whose challenge goes to the service first, and
// the state handed to the Apple authorisation and expected back from it. Builds and checks each leg's data.
class AppleSignInProof {
public:
    AppleSignInProof();

    // The body of "/auth/apple/native/challenge". Throws DudidirError::invalid for an empty audience.
    QJsonObject request(const QString &audience) const;
    // Reads the service's challenge reply at `now`. Throws DudidirError::invalid unless it is a success with
    // a well-formed id, nonce and lifetime.
    AppleChallenge challenge(const QJsonObject &reply, double now) const;
    // The body of "/auth/apple/native" for what the authorisation returned. Throws DudidirError::invalid when
    // the challenge has expired or the credential is not the answer to this attempt.
    QJsonObject exchange(const AppleCredential &credential, const AppleChallenge &challenge,
                         double now) const;

    const QString &verifier() const { return m_verifier; }
    const QString &state() const { return m_state; }

private:
    QString m_verifier;
    QString m_state;
};
