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

// Seals `plain` under a fresh random nonce into a new combined box.
QByteArray seal(const QByteArray &key, QByteArrayView plain, QByteArrayView associated);
// The same without a second buffer: `box` holds 12 spare bytes, then `plainSize` bytes of plaintext, then 16
// spare bytes, and becomes the combined box.
void sealInPlace(const QByteArray &key, char *box, qsizetype plainSize, QByteArrayView associated);

// Opens a combined box. A box under 28 bytes fails with invalidSize; a wrong key, associated data or any
// changed byte with authenticationFailure.
QByteArray open(const QByteArray &key, QByteArrayView box, QByteArrayView associated);
// The same without a second buffer: the plaintext is left inside `box`, after the nonce, and returned as a
// view.
QByteArrayView openInPlace(const QByteArray &key, char *box, qsizetype size, QByteArrayView associated);

} // namespace Crypto
