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

// EVP counts lengths in int; feed large inputs in slices.
void inSlices(EVP_CIPHER_CTX *ctx, QByteArrayView in, unsigned char *out) {
    constexpr qsizetype slice = std::numeric_limits<int>::max() / 2;
    for (qsizetype offset = 0; offset < in.size(); offset += slice) {
        const int length = int(std::min(slice, in.size() - offset));
        int written = 0;
        if (!EVP_CipherUpdate(ctx, out + offset, &written,
                              reinterpret_cast<const unsigned char *>(in.data()) + offset, length) ||
            written != length)
            throw CryptoError(CryptoError::Kind::failure, "The cipher failed.");
    }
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

void seal(const QByteArray &key, QByteArrayView plain, QByteArrayView associated, QByteArray &box) {
    checkKey(key);
    box.resize(plain.size() + boxOverhead);
    auto *out = reinterpret_cast<unsigned char *>(box.data());
    if (RAND_bytes(out, int(nonceSize)) != 1)
        throw CryptoError(CryptoError::Kind::failure, "No secure random bytes are available.");

    CipherContext context = newContext();
    EVP_CIPHER_CTX *ctx = context.get();
    start(ctx, key, out, associated, true);
    inSlices(ctx, plain, out + nonceSize);
    int length = 0;
    unsigned char *tag = out + nonceSize + plain.size();
    if (!EVP_EncryptFinal_ex(ctx, tag, &length) ||
        !EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(tagSize), tag))
        throw CryptoError(CryptoError::Kind::failure, "The cipher could not finish.");
}

QByteArray seal(const QByteArray &key, QByteArrayView plain, QByteArrayView associated) {
    QByteArray box;
    seal(key, plain, associated, box);
    return box;
}

void open(const QByteArray &key, QByteArrayView box, QByteArrayView associated, QByteArray &plain) {
    checkKey(key);
    if (box.size() < boxOverhead)
        throw CryptoError(CryptoError::Kind::invalidSize, "The sealed data is too short.");
    const auto *in = reinterpret_cast<const unsigned char *>(box.data());
    const QByteArrayView ciphertext = box.sliced(nonceSize, box.size() - boxOverhead);
    plain.resize(ciphertext.size());

    CipherContext context = newContext();
    EVP_CIPHER_CTX *ctx = context.get();
    start(ctx, key, in, associated, false);
    inSlices(ctx, ciphertext, reinterpret_cast<unsigned char *>(plain.data()));
    int length = 0;
    // The tag is only read, but OpenSSL takes it through a non-const pointer.
    unsigned char tag[tagSize];
    std::copy_n(in + box.size() - tagSize, tagSize, tag);
    if (!EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(tagSize), tag) ||
        EVP_DecryptFinal_ex(ctx, tag, &length) != 1) {
        // Never hand out plaintext that did not authenticate.
        plain.fill('\0');
        plain.clear();
        throw CryptoError(CryptoError::Kind::authenticationFailure, "The sealed data is not authentic.");
    }
}

QByteArray open(const QByteArray &key, QByteArrayView box, QByteArrayView associated) {
    QByteArray plain;
    open(key, box, associated, plain);
    return plain;
}

} // namespace Crypto
