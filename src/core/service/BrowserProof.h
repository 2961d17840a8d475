#pragma once

#include "DudidirEnvironment.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <QUrl>

// The proof of one browser sign-in (authorisation code with PKCE): a random code verifier and state made at
// the start, the web app's start address, and the check of the address it calls back with. One proof serves
// one attempt; a new attempt makes a new proof.
class BrowserProof {
public:
    // The address the web app returns to.
    static inline const QString &callback = DudidirEnvironment::callback;

    explicit BrowserProof(double now);

    // The web app's "/login" address for "google", "sso" or "passkey". Throws DudidirError::invalid for any
    // other method.
    QUrl address(const QString &method) const;
    // Checks the callback address, as raw text, at `now` and returns the body of "/auth/mobile/exchange".
    // Throws DudidirError::invalid with the user's sentence when it is late, malformed or not for this
    // attempt.
    QJsonObject exchange(const QString &callbackAddress, double now) const;

    const QString &verifier() const { return m_verifier; }
    const QString &state() const { return m_state; }
    double startedAt() const { return m_startedAt; }

    // The text forms all sign-in proofs share: base64url without padding, a secret of 32 random bytes in that
    // form, and the S256 challenge (SHA-256 of the verifier's UTF-8 bytes in that form).
    static QString base64url(QByteArrayView bytes);
    static QString randomSecret();
    static QString challenge(const QString &verifier);

private:
    QString m_verifier;
    QString m_state;
    double m_startedAt;
};
