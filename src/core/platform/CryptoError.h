#pragma once

#include <stdexcept>

// A failure of the cryptography layer. Kept apart from DudidirError: a sealed file that does not open is
// damaged or foreign data, not a rule the user broke.
class CryptoError : public std::runtime_error {
public:
    enum class Kind {
        // The sealed bytes are too short to hold a nonce and a tag.
        invalidSize,
        // Wrong key, owner or purpose, or a changed byte.
        authenticationFailure,
        // The library itself failed (no random bytes, a cipher that would not start).
        failure,
    };

    CryptoError(Kind kind, const char *message)
        : std::runtime_error(message)
        , m_kind(kind) {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
