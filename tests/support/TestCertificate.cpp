/*
 * Builds one self-signed certificate and its key with OpenSSL, and hands out both as PEM text plus
 * the path of a file holding the certificate. The three public functions read the same static
 * result of made(), so the first call of any of them creates everything and later calls return
 * matching parts. A failure in a checked step ends the program through qFatal().
 */
#include "TestCertificate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// The wildcard covers a single label: a.orvanel.example matches, but orvanel.example and
// a.b.orvanel.example do not.
const char *const alternativeNames = "DNS:*.orvanel.example,DNS:images.media-provider.example,"
                                     "DNS:portraits.media-provider.example,DNS:media.example.net,"
                                     "DNS:evil.example,DNS:localhost,IP:127.0.0.1";

QByteArray drain(BIO *bio) {
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // Copies the bytes, since `data` points into the BIO's own buffer and dies with BIO_free().
    return QByteArray(data, length);
}

void addExtension(X509 *certificate, int nid, const char *value) {
    // The certificate is both issuer and subject because it signs itself.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension || X509_add_ext(certificate, extension, -1) != 1)
        qFatal("The test certificate could not be made.");
    // X509_add_ext() stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

struct Made {
    QByteArray certificate;
    QByteArray key;
    // Held for the life of the program, because destroying the QTemporaryFile deletes the file
    // from disk.
    std::unique_ptr<QTemporaryFile> file;
};

const Made &made() {
    static const Made instance = [] {
        Made result;
        EVP_PKEY *key = EVP_EC_gen("P-256");
        X509 *certificate = X509_new();
        if (!key || !certificate)
            qFatal("The test certificate could not be made.");
        // Versions count from zero, so 2 means X.509 v3, which extensions require.
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Starting an hour back tolerates small clock differences; the end lies 30 days ahead.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600L * 24 * 30);
        X509_set_pubkey(certificate, key);
        X509_NAME *name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("Voridez test service"), -1, -1,
                                   0);
        X509_set_issuer_name(certificate, name);
        addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
        // The hash is taken from the public key, so the key must be set before this.
        addExtension(certificate, NID_subject_key_identifier, "hash");
        addExtension(certificate, NID_subject_alt_name, alternativeNames);
        // Signing comes last because the signature covers every field set above.
        if (X509_sign(certificate, key, EVP_sha256()) == 0)
            qFatal("The test certificate could not be signed.");

        BIO *bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, certificate);
        result.certificate = drain(bio);
        BIO_free(bio);
        bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        result.key = drain(bio);
        BIO_free(bio);
        X509_free(certificate);
        EVP_PKEY_free(key);

        result.file =
            std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/voridez-test-XXXXXX.pem"));
        // The flush matters as the file stays open: readers opening it by name would otherwise
        // miss buffered bytes.
        if (!result.file->open() || result.file->write(result.certificate) != result.certificate.size() ||
            !result.file->flush())
            qFatal("The test certificate could not be written.");
        return result;
    }();
    return instance;
}

} // namespace

namespace TestCertificate {

QByteArray certificatePem() {
    return made().certificate;
}

QByteArray privateKeyPem() {
    return made().key;
}

QString file() {
    return made().file->fileName();
}

} // namespace TestCertificate
