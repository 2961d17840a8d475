/*
 * Supplies the photo, or the colour and ground of the initials, that a portrait draws. avatar
 * splits a person's map into Base64 photo, initials and name; source decodes such text again, asks
 * the cached test whether the bytes are a picture and returns the image provider's address for
 * them.
 */
#include "PortraitLogic.h"

#include "Person.h"
#include "RecordVariant.h"
#include "Tone.h"
#include "shell/PortraitImageProvider.h"

#include <QCryptographicHash>
#include <QHash>

namespace {

// Whether bytes decode is asked again on every redraw of every row; the answer for bytes seen lately is kept.
// Only the main thread asks.
bool decodes(const QByteArray &bytes) {
    static QHash<QByteArray, bool> known;
    // The hash stands in for the photo, so the cache holds 32 bytes a key, not whole pictures.
    // Failures are remembered too.
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    // At 512 answers all are dropped before the next goes in, which bounds the cache.
    if (known.size() >= 512)
        known.clear();
    const bool result = !PortraitImageProvider::decode(bytes).isNull();
    known.insert(key, result);
    return result;
}

} // namespace

QString PortraitLogic::color(const QString &initials) const {
    unsigned sum = 0;
    // "AB" gives 65 + 66 = 131, and 131 % 4 = 3 picks purple; empty initials give 0, the accent.
    for (const char byte : initials.toUtf8())
        sum += static_cast<unsigned char>(byte);
    static const QString palette[] = {Tone::accent, Tone::green, Tone::blue, Tone::purple};
    return palette[sum % 4];
}

QUrl PortraitLogic::ground(const QColor &deep, const QColor &pale) const {
    return PortraitImageProvider::groundAddress(deep, pale);
}

QUrl PortraitLogic::source(const QVariant &data) const {
    // Tested first because toString would also turn a number into text.
    if (data.typeId() != QMetaType::QString)
        return {};
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty() || !decodes(bytes.decoded))
        return {};
    return PortraitImageProvider::address(bytes.decoded);
}

QVariantMap PortraitLogic::avatar(const QVariant &person) const {
    const std::optional<Person> known = RecordVariant::record<Person>(person);
    if (!known)
        return {{QStringLiteral("data"), QVariant()},
                {QStringLiteral("initials"), QString()},
                {QStringLiteral("name"), QString()}};
    return {{QStringLiteral("data"),
             known->photoData ? QVariant(QString::fromLatin1(known->photoData->toBase64())) : QVariant()},
            {QStringLiteral("initials"), known->initials()},
            {QStringLiteral("name"), known->name()}};
}
