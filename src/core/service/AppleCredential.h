#pragma once

#include <QString>

#include <optional>

// What the Apple ID authorisation returned for one sign-in attempt.
struct AppleCredential {
    QString identityToken;
    std::optional<QString> state;
    std::optional<QString> authorizationCode;
    std::optional<QString> firstName;
    std::optional<QString> lastName;

    bool operator==(const AppleCredential &) const = default;
};
