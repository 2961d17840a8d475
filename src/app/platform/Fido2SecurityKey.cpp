/*
 * Signs a relying party's challenge hash with a plugged-in FIDO2 key through the libfido2 function
 * table. first() opens a device and hands it to an object that owns it until destruction.
 * assertion() then runs one request and sorts libfido2's status into signed, PIN required,
 * cancelled or failed; a caller told that a PIN is required calls it again with one. cancel() ends
 * a request that is still waiting.
 */
#include "Fido2SecurityKey.h"

#include "Fido2Library.h"

#include <memory>

namespace {

// Only a key whose library was loaded is ever made.
const Fido2Library &fido() {
    // Dereferences without a test, so first() checks get() for null before anything else here
    // runs.
    return *Fido2Library::get();
}

struct AssertDeleter {
    void operator()(fido_assert_t *value) const { fido().assert_free(&value); }
};
// libfido2 must be given the same count on freeing the list as on making it, so the deleter
// carries it.
struct InfoDeleter {
    size_t count;
    void operator()(fido_dev_info_t *value) const { fido().dev_info_free(&value, count); }
};

QByteArray bytes(const unsigned char *data, size_t length) {
    return data ? QByteArray(reinterpret_cast<const char *>(data), qsizetype(length)) : QByteArray();
}

SecurityKey::Result ended(SecurityKey::Result::Outcome outcome) {
    SecurityKey::Result result;
    result.outcome = outcome;
    return result;
}

SecurityKey::Result failure(int status) {
    SecurityKey::Result result = ended(SecurityKey::Result::Outcome::failed);
    result.error = QString::fromUtf8(fido().strerr(status));
    return result;
}

} // namespace

std::shared_ptr<SecurityKey> Fido2SecurityKey::first() {
    if (!Fido2Library::get())
        return nullptr;
    constexpr size_t capacity = 16;
    // At most 16 devices are listed; further ones are not seen.
    std::unique_ptr<fido_dev_info_t, InfoDeleter> list(fido().dev_info_new(capacity), InfoDeleter{capacity});
    size_t found = 0;
    if (!list || fido().dev_info_manifest(list.get(), capacity, &found) != FIDO_OK)
        return nullptr;
    for (size_t index = 0; index < found; ++index) {
        const char *path = fido().dev_info_path(fido().dev_info_ptr(list.get(), index));
        fido_dev_t *device = fido().dev_new();
        if (device && path && fido().dev_open(device, path) == FIDO_OK) {
            // An opened device that speaks only the older U2F protocol is closed again and the
            // search goes on.
            if (fido().dev_is_fido2(device))
                return std::shared_ptr<SecurityKey>(new Fido2SecurityKey(device));
            fido().dev_close(device);
        }
        // Reached for every device not returned; a null device is accepted and ignored.
        fido().dev_free(&device);
    }
    return nullptr;
}

// Takes ownership of an already opened device.
Fido2SecurityKey::Fido2SecurityKey(fido_dev *device)
    : m_device(device) {}

Fido2SecurityKey::~Fido2SecurityKey() {
    fido().dev_close(m_device);
    fido().dev_free(&m_device);
}

SecurityKey::Result Fido2SecurityKey::assertion(const QString &rp, const QByteArray &clientDataHash,
                                                const std::optional<QString> &pin) {
    // A key that verifies users only by PIN needs the PIN before it is asked anything.
    if (!pin && fido().dev_has_pin(m_device) && !fido().dev_has_uv(m_device))
        return ended(Result::Outcome::pinRequired);

    std::unique_ptr<fido_assert_t, AssertDeleter> request(fido().assert_new());
    if (!request)
        return failure(FIDO_ERR_INTERNAL);
    // These byte arrays are named locals because libfido2 gets bare pointers into them, and the
    // PIN's must last through dev_get_assert.
    const QByteArray rpId = rp.toUtf8();
    const QByteArray pinText = pin ? pin->toUtf8() : QByteArray();
    // Each step runs only if the one before succeeded, so the switch sees the first failure.
    int status = fido().assert_set_rp(request.get(), rpId.constData());
    if (status == FIDO_OK)
        status = fido().assert_set_clientdata_hash(
            request.get(), reinterpret_cast<const unsigned char *>(clientDataHash.constData()),
            size_t(clientDataHash.size()));
    // With a PIN the key verifies the user through it; otherwise the key's own verification is required.
    if (status == FIDO_OK)
        status = fido().assert_set_uv(request.get(), pin ? FIDO_OPT_OMIT : FIDO_OPT_TRUE);
    if (status == FIDO_OK)
        status = fido().dev_get_assert(m_device, request.get(), pin ? pinText.constData() : nullptr);

    switch (status) {
    case FIDO_OK:
        break;
    case FIDO_ERR_KEEPALIVE_CANCEL:
        return ended(Result::Outcome::cancelled);
    // Asks for the PIN again, with wrongPin telling a rejected PIN from one not yet given.
    case FIDO_ERR_PIN_INVALID: {
        Result result = ended(Result::Outcome::pinRequired);
        result.wrongPin = true;
        return result;
    }
    // Without a PIN these mean that the key's own verification did not work, so its PIN is the way
    // on if it has one. With a PIN already given they are plain failures.
    case FIDO_ERR_PIN_REQUIRED:
    case FIDO_ERR_UV_BLOCKED:
    case FIDO_ERR_UNSUPPORTED_OPTION:
        if (!pin && fido().dev_has_pin(m_device))
            return ended(Result::Outcome::pinRequired);
        return failure(status);
    default:
        return failure(status);
    }
    if (fido().assert_count(request.get()) < 1)
        return failure(FIDO_ERR_NO_CREDENTIALS);

    // With several passkeys of the relying party on the key, the first one answers.
    Result result = ended(Result::Outcome::signed_);
    const fido_assert_t *signedBy = request.get();
    result.assertion.id = bytes(fido().assert_id_ptr(signedBy, 0), fido().assert_id_len(signedBy, 0));
    result.assertion.authenticatorData = unwrapByteString(QByteArrayView(
        fido().assert_authdata_ptr(signedBy, 0), qsizetype(fido().assert_authdata_len(signedBy, 0))));
    result.assertion.signature =
        bytes(fido().assert_sig_ptr(signedBy, 0), fido().assert_sig_len(signedBy, 0));
    result.assertion.userHandle =
        bytes(fido().assert_user_id_ptr(signedBy, 0), fido().assert_user_id_len(signedBy, 0));
    return result;
}

// Makes a waiting dev_get_assert return FIDO_ERR_KEEPALIVE_CANCEL, which assertion() reports as
// cancelled.
void Fido2SecurityKey::cancel() {
    fido().dev_cancel(m_device);
}

// The top three bits of the first byte are the CBOR type, 2 for a byte string; the low five hold
// the length or say how many bytes do.
QByteArray Fido2SecurityKey::unwrapByteString(QByteArrayView cbor) {
    if (cbor.isEmpty() || (quint8(cbor[0]) >> 5) != 2)
        return {};
    const quint8 info = quint8(cbor[0]) & 0x1f;
    qsizetype header = 1;
    quint64 length = info;
    if (info >= 24) {
        // 28 to 30 are reserved and 31 marks an indefinite length, so neither gives a size to
        // check.
        if (info > 27)
            return {};
        // 24 to 27 mean 1, 2, 4 or 8 big-endian length bytes. For 0x58 0x25, info is 24, width 1,
        // length 37 and header 2, so 39 bytes are expected in all.
        const qsizetype width = qsizetype(1) << (info - 24);
        if (cbor.size() < 1 + width)
            return {};
        length = 0;
        for (qsizetype index = 0; index < width; ++index)
            length = (length << 8) | quint8(cbor[1 + index]);
        header += width;
    }
    // The length must match exactly: both truncated content and trailing bytes are refused.
    if (quint64(cbor.size() - header) != length)
        return {};
    return cbor.sliced(header).toByteArray();
}
