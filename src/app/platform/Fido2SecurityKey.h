#pragma once

#include "SecurityKey.h"

#include <QByteArrayView>

#include <memory>

struct fido_dev;

// A FIDO2 security key reached through libfido2.
class Fido2SecurityKey final : public SecurityKey {
public:
    // The first key plugged in, opened; none when no key is present or none can be opened.
    static std::shared_ptr<SecurityKey> first();

    ~Fido2SecurityKey() override;

    Result assertion(const QString &rp, const QByteArray &clientDataHash,
                     const std::optional<QString> &pin) override;
    void cancel() override;

    // libfido2 hands the authenticator data out as a CBOR byte string; this is its content, or empty when the
    // wrapping is malformed.
    static QByteArray unwrapByteString(QByteArrayView cbor);

private:
    explicit Fido2SecurityKey(fido_dev *device);

    fido_dev *m_device;
};
