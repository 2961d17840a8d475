/*
 * Makes the secrets of one browser sign-in, puts the state and the hashed verifier into the start
 * address, and checks the address that comes back. The check goes from outside in: time, then the
 * shape of the address, then the query's items, and last the state and the code. Failures of the
 * first two get the mismatch sentence, later ones the sentence asking to try again. The verifier
 * itself leaves in the body that exchange returns.
 */
#include "BrowserProof.h"

#include "Crypto.h"
#include "DudidirError.h"
#include "Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

#include <optional>

namespace {

// The longest time from start to callback, in the unit of the caller's clock. Exactly 600 still
// passes.
constexpr double window = 600;

DudidirError mismatch() {
    return DudidirError::invalid(QStringLiteral("The sign-in response did not match this app request."));
}

DudidirError notCompleted() {
    return DudidirError::invalid(
        QStringLiteral("Browser sign-in was not completed for this request. Please try again."));
}

struct QueryItem {
    QString name;
    std::optional<QString> value; // absent when the item has no "="
};

} // namespace

BrowserProof::BrowserProof(double now)
    : m_verifier(randomSecret())
    , m_state(randomSecret())
    , m_startedAt(now) {}

QString BrowserProof::base64url(QByteArrayView bytes) {
    return QString::fromLatin1(
        bytes.toByteArray().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// 32 bytes become 43 characters: 30 bytes give 40 and the last two give 3, with the padding left
// out. The pattern for the code in exchange expects the same length.
QString BrowserProof::randomSecret() {
    return base64url(Crypto::randomBytes(32));
}

QString BrowserProof::challenge(const QString &verifier) {
    return base64url(Crypto::sha256(verifier.toUtf8()));
}

QUrl BrowserProof::address(const QString &method) const {
    static const QSet<QString> methods{QStringLiteral("google"), QStringLiteral("sso"),
                                       QStringLiteral("passkey")};
    if (!methods.contains(method))
        throw DudidirError::invalid(QStringLiteral("Unknown sign-in method."));

    QUrl url(DudidirEnvironment::webOrigin + QStringLiteral("/login"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mobile"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("return"), callback);
    query.addQueryItem(QStringLiteral("state"), m_state);
    query.addQueryItem(QStringLiteral("codeChallenge"), challenge(m_verifier));
    query.addQueryItem(QStringLiteral("codeChallengeMethod"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("method"), method);
    url.setQuery(query);
    return url;
}

QJsonObject BrowserProof::exchange(const QString &callbackAddress, double now) const {
    // A clock that reads earlier than the start is refused too, since the elapsed time cannot be
    // told then.
    if (now < m_startedAt || now - m_startedAt > window)
        throw mismatch();

    // The shape is checked on the raw text: a URL parser would lower-case the scheme and host and forgive
    // more.
    const QString &prefix = callback;
    if (!QUrl(callbackAddress, QUrl::StrictMode).isValid() || !callbackAddress.startsWith(prefix))
        throw mismatch();
    const QStringView rest = QStringView(callbackAddress).mid(prefix.size());
    // Right after the host only the query may follow: no port, path, fragment or longer host.
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('?')))
        throw mismatch();
    if (rest.contains(QLatin1Char('#')))
        throw mismatch();

    QList<QueryItem> items;
    const QStringView queryText = rest.isEmpty() ? QStringView() : rest.mid(1);
    if (!queryText.isEmpty()) {
        // Splits before decoding, so that an escaped "&" or "=" stays part of its value. Empty
        // parts are kept: "a&&b" yields an item with an empty name, which is refused below as
        // unknown.
        for (const QStringView part : queryText.split(QLatin1Char('&'))) {
            // The first "=" divides name and value; any later one belongs to the value.
            const qsizetype equals = part.indexOf(QLatin1Char('='));
            const std::optional<QString> name = Text::percentDecoded(equals < 0 ? part : part.left(equals));
            std::optional<QString> value;
            if (equals >= 0) {
                value = Text::percentDecoded(part.mid(equals + 1));
                if (!value)
                    throw notCompleted();
            }
            if (!name)
                throw notCompleted();
            items.append({*name, value});
        }
    }

    static const QSet<QString> known{QStringLiteral("state"), QStringLiteral("code"),
                                     QStringLiteral("error")};
    QSet<QString> seen;
    std::optional<QString> state;
    std::optional<QString> code;
    for (const QueryItem &item : items) {
        // A repeated name is refused instead of letting one value win over the other.
        if (seen.contains(item.name) || !known.contains(item.name))
            throw notCompleted();
        seen.insert(item.name);
        if (item.name == QLatin1String("state"))
            state = item.value;
        else if (item.name == QLatin1String("code"))
            code = item.value;
    }
    static const QRegularExpression codePattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43}")));
    // The name "error" alone ends the attempt, with or without a value and even beside a valid
    // code. A missing state is an empty optional and so unequal to m_state.
    if (seen.contains(QStringLiteral("error")) || state != m_state || !code ||
        !codePattern.match(*code).hasMatch())
        throw notCompleted();

    // The redirect address is the same constant that went out as "return" in the start address.
    return QJsonObject{{QStringLiteral("code"), *code},
                       {QStringLiteral("codeVerifier"), m_verifier},
                       {QStringLiteral("state"), m_state},
                       {QStringLiteral("redirectUri"), callback}};
}
