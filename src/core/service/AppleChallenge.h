#pragma once

#include <QString>

// The service's verified challenge for one Apple sign-in: its id and the nonce handed to the authorisation,
// valid from `receivedAt` until (not including) `expiresAt`, in seconds since 1970.
struct AppleChallenge {
    QString id;
    QString nonce;
    double receivedAt = 0;
    double expiresAt = 0;
};
