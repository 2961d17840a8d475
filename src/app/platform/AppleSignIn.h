#pragma once

#include "AppleCredential.h"

#include <QCoroTask>
#include <QString>

// Sign in with Apple. There is no Apple ID authorisation on Linux, so it is never configured and the sign-in
// screen offers the other methods instead.
class AppleSignIn {
public:
    static bool isConfigured() { return false; }

    // Throws the not-available sentence: there is no system prompt to run.
    QCoro::Task<AppleCredential> open(const QString &nonce, const QString &state);
};
