/*
 * Binds one passkey assertion to the challenge it answers. The constructor accepts the sign-in
 * options and keeps the challenge, as text and as bytes, with the time it was read; body() later
 * compares an assertion with that state and builds the JSON to send. Both throw at the first check
 * that fails, so refused input yields neither an object nor a body. The signature is not verified
 * here, only bounded in size and passed on.
 */
#include "PasskeyProof.h"

#include "BrowserProof.h"
#include "Crypto.h"
#include "DudidirAPI.h"
#include "DudidirEnvironment.h"
#include "DudidirError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

DudidirError requestMismatch() {
    return DudidirError::invalid(QStringLiteral("The passkey request did not match this Voridez app."));
}

DudidirError notVerified() {
    return DudidirError::invalid(
        QStringLiteral("Passkey sign-in was not verified for this request. Please try again."));
}

bool within(qsizetype size, qsizetype least, qsizetype most) {
    return size >= least && size <= most;
}

} // namespace

const QString &PasskeyProof::rp() {
    return DudidirEnvironment::webHost;
}

const QString &PasskeyProof::origin() {
    static const QString value = QStringLiteral("https://") + rp();
    return value;
}

PasskeyProof::PasskeyProof(const QJsonObject &response, double now)
    : m_started(now) {
    const QJsonObject options = DudidirAPI::object(response.value(QStringLiteral("options")));
    m_challenge = DudidirAPI::text(options.value(QStringLiteral("challenge")));
    if (DudidirAPI::text(options.value(QStringLiteral("rpId"))) != rp())
        throw requestMismatch();
    // Only a discoverable credential may answer: an allow list, if sent at all, must be an empty list.
    if (options.contains(QStringLiteral("allowCredentials"))) {
        // A missing list passes, while null, an object or a list with entries is refused.
        const QJsonValue allowed = options.value(QStringLiteral("allowCredentials"));
        if (!allowed.isArray() || !allowed.toArray().isEmpty())
            throw requestMismatch();
    }
    // The size is checked again on the bytes because decode() limits characters: 172 of them hold
    // 129 bytes, one more than allowed here.
    const std::optional<QByteArray> data = decode(m_challenge);
    if (!data || !within(data->size(), 16, 128))
        throw requestMismatch();
    m_challengeData = *data;
}

QJsonObject PasskeyProof::body(const QByteArray &id, const QByteArray &clientData,
                               const QByteArray &authenticatorData, const QByteArray &signature,
                               const std::optional<QByteArray> &userHandle, double now) const {
    // A clock that went backwards is refused too. An assertion 59.9 seconds old passes; at exactly
    // 60 it is refused.
    if (now < m_started || now - m_started >= 60)
        throw notVerified();
    // An empty handle counts as absent and goes out as null.
    const bool hasUser = userHandle && !userHandle->isEmpty();
    // The lower bound of 37 also keeps first(32) and at(32) below within the authenticator data.
    if (!within(id.size(), 1, 1024) || clientData.size() > 8192 ||
        !within(authenticatorData.size(), 37, 4096) || !within(signature.size(), 1, 8192) ||
        (hasUser && userHandle->size() > 64))
        throw notVerified();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(clientData, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw notVerified();
    const QJsonObject client = document.object();
    // Only a literal true is refused; a missing or non-boolean value passes.
    const QJsonValue crossOrigin = client.value(QStringLiteral("crossOrigin"));
    if (DudidirAPI::text(client.value(QStringLiteral("type"))) != QStringLiteral("webauthn.get") ||
        DudidirAPI::text(client.value(QStringLiteral("challenge"))) != m_challenge ||
        DudidirAPI::text(client.value(QStringLiteral("origin"))) != origin() ||
        (crossOrigin.isBool() && crossOrigin.toBool()))
        throw notVerified();

    // Authenticator data begins with the SHA-256 of the relying party id as 32 raw bytes, so the
    // flags byte follows at index 32.
    if (authenticatorData.first(32) != Crypto::sha256(rp().toUtf8()))
        throw notVerified();
    constexpr quint8 userPresent = 0x01;
    constexpr quint8 userVerified = 0x04;
    // Flags of 0x05 have both bits and pass; 0x01, present but not verified, is refused.
    const quint8 flags = quint8(authenticatorData.at(32));
    if ((flags & userPresent) == 0 || (flags & userVerified) == 0)
        throw notVerified();

    const QString credentialId = encode(id);
    const QJsonObject response{
        {QStringLiteral("clientDataJSON"), encode(clientData)},
        {QStringLiteral("authenticatorData"), encode(authenticatorData)},
        {QStringLiteral("signature"), encode(signature)},
        {QStringLiteral("userHandle"),
         hasUser ? QJsonValue(encode(*userHandle)) : QJsonValue(QJsonValue::Null)},
    };
    const QJsonObject credential{
        {QStringLiteral("id"), credentialId},
        {QStringLiteral("rawId"), credentialId},
        {QStringLiteral("type"), QStringLiteral("public-key")},
        {QStringLiteral("clientExtensionResults"), QJsonObject()},
        {QStringLiteral("response"), response},
    };
    return QJsonObject{
        {QStringLiteral("challenge"), m_challenge},
        {QStringLiteral("client"), QStringLiteral("mobile")},
        {QStringLiteral("credential"), credential},
    };
}

QString PasskeyProof::encode(QByteArrayView bytes) {
    return BrowserProof::base64url(bytes);
}

std::optional<QByteArray> PasskeyProof::decode(const QString &text) {
    // 16 bytes encode to 22 characters. The pattern admits ASCII only, so toLatin1() below loses
    // nothing.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{22,172}")));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    // Qt's decoder forgives stray and non-canonical input, so only an exact re-encoding is accepted.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // In a text of 22 characters the last one carries two data bits and four spare ones, so the
    // endings "A" and "B" stand for the same 16 bytes; only "A" comes back from encode().
    if (!decoded || encode(*decoded) != text)
        return std::nullopt;
    return *decoded;
}
