#pragma once

#include <QByteArray>
#include <QByteArrayView>

// SHA-256, random bytes and AES-256-GCM boxes over OpenSSL. A box is stored in its combined form: 12-byte
// nonce, ciphertext as long as the plaintext, 16-byte tag. Failures throw CryptoError.
namespace Crypto {

inline constexpr qsizetype keySize = 32;
inline constexpr qsizetype nonceSize = 12;
inline constexpr qsizetype tagSize = 16;
inline constexpr qsizetype boxOverhead = nonceSize + tagSize;

QByteArray sha256(QByteArrayView data);
QByteArray randomBytes(qsizetype count);

// Seals `plain` under a fresh random nonce into `box` (resized, so a caller can reuse one buffer).
void seal(const QByteArray &key, QByteArrayView plain, QByteArrayView associated, QByteArray &box);
QByteArray seal(const QByteArray &key, QByteArrayView plain, QByteArrayView associated);

// Opens a combined box into `plain` (resized). A box under 28 bytes fails with invalidSize; a wrong key,
// associated data or any changed byte with authenticationFailure.
void open(const QByteArray &key, QByteArrayView box, QByteArrayView associated, QByteArray &plain);
QByteArray open(const QByteArray &key, QByteArrayView box, QByteArrayView associated);

} // namespace Crypto
