#include "Crypto.h"

#include "CryptoError.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace Crypto {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw CryptoError(CryptoError::Kind::failure, "The cipher could not be created.");
    return context;
}

void checkKey(const QByteArray &key) {
    if (key.size() != keySize)
        throw CryptoError(CryptoError::Kind::invalidSize, "The key is not 256 bits long.");
}

// Starts an AES-256-GCM context in either direction and feeds it the associated data.
void start(EVP_CIPHER_CTX *ctx, const QByteArray &key, const unsigned char *nonce, QByteArrayView associated,
           bool encrypt) {
    int length = 0;
    if (!EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.data()), nonce, encrypt ? 1 : 0) ||
        !EVP_CipherUpdate(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(associated.data()),
                          int(associated.size())))
        throw CryptoError(CryptoError::Kind::failure, "The cipher could not start.");
}

// EVP counts lengths in int; feed large inputs in slices. `in` and `out` may be the same place.
void inSlices(EVP_CIPHER_CTX *ctx, const unsigned char *in, qsizetype size, unsigned char *out) {
    constexpr qsizetype slice = std::numeric_limits<int>::max() / 2;
    for (qsizetype offset = 0; offset < size; offset += slice) {
        const int length = int(std::min(slice, size - offset));
        int written = 0;
        if (!EVP_CipherUpdate(ctx, out + offset, &written, in + offset, length) || written != length)
            throw CryptoError(CryptoError::Kind::failure, "The cipher failed.");
    }
}

// Seals `size` bytes at `plain` into the combined box at `box` (size + 28 bytes); plain may sit at box + 12.
void sealInto(const QByteArray &key, const unsigned char *plain, qsizetype size, QByteArrayView associated,
              unsigned char *box) {
    checkKey(key);
    // The nonce goes first; in place it lies before the plaintext, so writing it disturbs nothing.
    if (RAND_bytes(box, int(nonceSize)) != 1)
        throw CryptoError(CryptoError::Kind::failure, "No secure random bytes are available.");
    CipherContext context = newContext();
    EVP_CIPHER_CTX *ctx = context.get();
    start(ctx, key, box, associated, true);
    inSlices(ctx, plain, size, box + nonceSize);
    int length = 0;
    unsigned char *tag = box + nonceSize + size;
    if (!EVP_EncryptFinal_ex(ctx, tag, &length) ||
        !EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(tagSize), tag))
        throw CryptoError(CryptoError::Kind::failure, "The cipher could not finish.");
}

// Opens the combined box of `size` bytes at `box` into `plain` (size - 28 bytes); plain may sit at box + 12.
void openInto(const QByteArray &key, const unsigned char *box, qsizetype size, QByteArrayView associated,
              unsigned char *plain) {
    checkKey(key);
    if (size < boxOverhead)
        throw CryptoError(CryptoError::Kind::invalidSize, "The sealed data is too short.");
    const qsizetype plainSize = size - boxOverhead;
    // OpenSSL takes the tag through a non-const pointer; it only reads it.
    unsigned char tag[tagSize];
    std::copy_n(box + size - tagSize, tagSize, tag);
    CipherContext context = newContext();
    EVP_CIPHER_CTX *ctx = context.get();
    start(ctx, key, box, associated, false);
    inSlices(ctx, box + nonceSize, plainSize, plain);
    int length = 0;
    if (!EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(tagSize), tag) ||
        EVP_DecryptFinal_ex(ctx, tag, &length) != 1) {
        // Never leave plaintext that did not authenticate where a caller could use it.
        std::fill_n(plain, plainSize, 0);
        throw CryptoError(CryptoError::Kind::authenticationFailure, "The sealed data is not authentic.");
    }
}

unsigned char *bytes(char *data) {
    return reinterpret_cast<unsigned char *>(data);
}

const unsigned char *bytes(const char *data) {
    return reinterpret_cast<const unsigned char *>(data);
}

} // namespace

QByteArray sha256(QByteArrayView data) {
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (!EVP_Digest(data.data(), size_t(data.size()), reinterpret_cast<unsigned char *>(digest.data()),
                    &length, EVP_sha256(), nullptr) ||
        length != 32)
        throw CryptoError(CryptoError::Kind::failure, "The digest could not be computed.");
    return digest;
}

QByteArray randomBytes(qsizetype count) {
    QByteArray bytes(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) != 1)
        throw CryptoError(CryptoError::Kind::failure, "No secure random bytes are available.");
    return bytes;
}

QByteArray seal(const QByteArray &key, QByteArrayView plain, QByteArrayView associated) {
    QByteArray box(plain.size() + boxOverhead, Qt::Uninitialized);
    sealInto(key, bytes(plain.data()), plain.size(), associated, bytes(box.data()));
    return box;
}

void sealInPlace(const QByteArray &key, char *box, qsizetype plainSize, QByteArrayView associated) {
    sealInto(key, bytes(box) + nonceSize, plainSize, associated, bytes(box));
}

QByteArray open(const QByteArray &key, QByteArrayView box, QByteArrayView associated) {
    QByteArray plain(std::max<qsizetype>(box.size() - boxOverhead, 0), Qt::Uninitialized);
    openInto(key, bytes(box.data()), box.size(), associated, bytes(plain.data()));
    return plain;
}

QByteArrayView openInPlace(const QByteArray &key, char *box, qsizetype size, QByteArrayView associated) {
    openInto(key, bytes(box), size, associated, bytes(box) + nonceSize);
    return QByteArrayView(box + nonceSize, size - boxOverhead);
}

} // namespace Crypto
