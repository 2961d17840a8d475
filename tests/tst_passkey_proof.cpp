/*
 * Exercises PasskeyProof in its two stages: constructing it from a server's options reply, then
 * building the sign-in body from an authenticator's response. Helpers make a valid reply, client
 * data and authenticator data, and each table row bends one of them to probe a limit. Refusals are
 * read through WorkspaceFixture::outcome and compared with one fixed message per stage, so a row
 * shows that input was refused but not which check refused it. Times are plain numbers passed in
 * by the test, so no row depends on a real clock.
 */
#include "Crypto.h"
#include "DudidirError.h"
#include "PasskeyProof.h"
#include "WorkspaceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

#include <optional>

namespace {

// Expected when the constructor refuses an options reply; verifyMessage below is the counterpart
// for refusals by body().
const QString requestMessage = QStringLiteral("The passkey request did not match this Voridez app.");
const QString verifyMessage =
    QStringLiteral("Passkey sign-in was not verified for this request. Please try again.");

// 22 characters, 16 bytes, canonical.
const QString goodChallenge = QStringLiteral("AAECAwQFBgcICQoLDA0ODw");

// The challenge is a QJsonValue rather than a string so that a row can also send the wrong JSON
// type, such as a number.
QJsonObject optionsReply(const QJsonValue &challenge, const QString &rpId = PasskeyProof::rp()) {
    return QJsonObject{{QStringLiteral("options"), QJsonObject{{QStringLiteral("challenge"), challenge},
                                                               {QStringLiteral("rpId"), rpId}}}};
}

// Works on copies: toObject() returns a detached object, so the edited options must be inserted
// back or the change would be lost.
QJsonObject withOption(QJsonObject reply, const QString &key, const QJsonValue &value) {
    QJsonObject options = reply.value(QStringLiteral("options")).toObject();
    options.insert(key, value);
    reply.insert(QStringLiteral("options"), options);
    return reply;
}

// Entries in changes replace a default with the same key or add a new one, so a row can alter the
// origin or introduce crossOrigin with the same call.
QByteArray clientData(const QJsonObject &changes = {}) {
    QJsonObject client{{QStringLiteral("type"), QStringLiteral("webauthn.get")},
                       {QStringLiteral("challenge"), goodChallenge},
                       {QStringLiteral("origin"), PasskeyProof::origin()}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        client.insert(it.key(), it.value());
    return QJsonDocument(client).toJson(QJsonDocument::Compact);
}

// Lays out the SHA-256 of the relying party (32 bytes), one flags byte, then filler up to size.
// The default 37 leaves 4 filler bytes, in the place where WebAuthn keeps its signature counter. A
// size below 33 would not shorten the result, as hash and flags are already in.
QByteArray authenticatorData(quint8 flags, qsizetype size = 37, const QString &rp = PasskeyProof::rp()) {
    QByteArray data = Crypto::sha256(rp.toUtf8());
    data.append(char(flags));
    data.append(QByteArray(size - data.size(), '\x01'));
    return data;
}

// One assertion that passes every check; each case of the table changes one part of it.
struct Assertion {
    QByteArray id = QByteArray("credential-id");
    QByteArray client = clientData();
    // 0x05 sets bit 0 (user present) and bit 2 (user verified); the table shows that either one
    // alone is refused.
    QByteArray authenticator = authenticatorData(0x05);
    QByteArray signature = QByteArray("signature");
    std::optional<QByteArray> userHandle = QByteArray("user-1");
    // Seconds from the proof's start to the response; assertion() adds it to the start time.
    double elapsed = 1;
};

} // namespace

// Lets the test table store an Assertion in a column and QFETCH read it back. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Assertion)

class TstPasskeyProof : public QObject {
    Q_OBJECT

private slots:
    void beginReply_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("22 characters, 16 bytes") << optionsReply(goodChallenge) << true;
        // 171 characters carry 1026 bits, which is 128 bytes plus 2 spare bits. One character more
        // gives 1032 bits, or 129 bytes, and is refused below.
        QTest::newRow("171 characters, 128 bytes") << optionsReply(QString(170, 'A') + 'A') << true;
        QTest::newRow("21 characters") << optionsReply(QString(21, 'A')) << false;
        QTest::newRow("172 characters, 129 bytes") << optionsReply(QString(172, 'A')) << false;
        QTest::newRow("padding") << optionsReply(goodChallenge.left(21) + '=') << false;
        // 22 characters hold 132 bits for 128 bits of data, so the last character has 4 spare
        // bits. 'w' is 48 (110000) and leaves them zero; 'x' is 49 (110001) and sets one, a second
        // spelling of the same bytes that must be refused.
        QTest::newRow("non-zero spare bits") << optionsReply(goodChallenge.left(21) + 'x') << false;
        QTest::newRow("zero spare bits") << optionsReply(goodChallenge.left(21) + 'w') << true;
        QTest::newRow("standard alphabet") << optionsReply(QStringLiteral("AAECAwQFBgcICQoLDA0O+w")) << false;
        QTest::newRow("trailing newline") << optionsReply(goodChallenge + '\n') << false;
        QTest::newRow("number challenge") << optionsReply(12345) << false;
        QTest::newRow("no options") << QJsonObject{{QStringLiteral("challenge"), goodChallenge}} << false;
        QTest::newRow("relying party in upper case")
            << optionsReply(goodChallenge, PasskeyProof::rp().toUpper()) << false;
        QTest::newRow("relying party with trailing dot")
            << optionsReply(goodChallenge, PasskeyProof::rp() + '.') << false;
        // An allow list may be absent or an empty array. One with entries is refused, and so are
        // null and an object, so the JSON type matters as well as the emptiness.
        QTest::newRow("empty allow list")
            << withOption(optionsReply(goodChallenge), "allowCredentials", QJsonArray()) << true;
        QTest::newRow("allow list with one entry")
            << withOption(optionsReply(goodChallenge), "allowCredentials",
                          QJsonArray{QJsonObject{{"type", "public-key"}, {"id", "abc"}}})
            << false;
        QTest::newRow("null allow list")
            << withOption(optionsReply(goodChallenge), "allowCredentials", QJsonValue()) << false;
        QTest::newRow("object allow list")
            << withOption(optionsReply(goodChallenge), "allowCredentials", QJsonObject()) << false;
    }

    // An accepted reply must give back the challenge text exactly as sent and the start time
    // unchanged. The refused case constructs inside the lambda, so that outcome() sees the
    // failure.
    void beginReply() {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, accepted);
        if (accepted) {
            const PasskeyProof proof(reply, 100);
            QCOMPARE(proof.challenge(),
                     reply[QStringLiteral("options")][QStringLiteral("challenge")].toString());
            QCOMPARE(proof.started(), 100.0);
        } else {
            QCOMPARE(WorkspaceFixture::outcome([&] { PasskeyProof(reply, 100); }), requestMessage);
        }
    }

    // Lengths 16 to 128 include every remainder modulo 3, so encodings that standard base64 would
    // end with no, one or two '=' are all covered. Each text also goes through the constructor,
    // which ties encode() to the decoder behind challengeData().
    void encodingRoundTripsEveryChallengeLength() {
        for (int size = 16; size <= 128; ++size) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (char &byte : bytes)
                byte = char(QRandomGenerator::global()->bounded(256));
            const QString text = PasskeyProof::encode(bytes);
            QVERIFY(!text.contains('=') && !text.contains('+') && !text.contains('/'));
            QCOMPARE(PasskeyProof(optionsReply(text), 0).challengeData(), bytes);
        }
    }

    void assertion_data() {
        QTest::addColumn<Assertion>("assertion");
        QTest::addColumn<bool>("accepted");
        const Assertion good;

        QTest::newRow("valid") << good << true;
        // The next three rows change only elapsed and so share this copy. From then on each row
        // starts again from good, because a leftover change could cause the refusal in place of
        // the one being tested.
        Assertion a = good;
        a.elapsed = 59.9;
        QTest::newRow("59.9 s after the options") << a << true;
        // The window is half open: 59.9 passes and exactly 60 is already too late. A response
        // dated before the start is refused too.
        a.elapsed = 60;
        QTest::newRow("60 s after the options") << a << false;
        a.elapsed = -1;
        QTest::newRow("before the options") << a << false;

        a = good, a.authenticator = authenticatorData(0x05, 36);
        QTest::newRow("36-byte authenticator data") << a << false;
        a = good, a.authenticator = authenticatorData(0x05, 4097);
        QTest::newRow("4097-byte authenticator data") << a << false;
        a = good, a.authenticator = authenticatorData(0x01);
        QTest::newRow("present, not verified") << a << false;
        a = good, a.authenticator = authenticatorData(0x04);
        QTest::newRow("verified, not present") << a << false;
        // 0x45 is 0x05 with bit 6 added, so further flags do not matter as long as presence and
        // verification are both set.
        a = good, a.authenticator = authenticatorData(0x45);
        QTest::newRow("flags 0x45") << a << true;
        a = good, a.authenticator = authenticatorData(0x05, 37, QStringLiteral("evil.example"));
        QTest::newRow("other relying party hash") << a << false;

        a = good, a.id.clear();
        QTest::newRow("empty id") << a << false;
        a = good, a.id = QByteArray(1025, 'i');
        QTest::newRow("1025-byte id") << a << false;
        a = good, a.signature.clear();
        QTest::newRow("empty signature") << a << false;
        a = good, a.signature = QByteArray(8193, 's');
        QTest::newRow("8193-byte signature") << a << false;
        a = good, a.userHandle = QByteArray(65, 'u');
        QTest::newRow("65-byte user handle") << a << false;
        a = good, a.userHandle = QByteArray(64, 'u');
        QTest::newRow("64-byte user handle") << a << true;

        // The padding value alone is 8192 characters, so the JSON around it takes the total over
        // the limit while type, challenge and origin stay valid.
        a = good, a.client = clientData({{"padding", QString(8192, ' ')}});
        QTest::newRow("client data over 8192 bytes") << a << false;
        a = good, a.client = "not json";
        QTest::newRow("client data not JSON") << a << false;
        a = good, a.client = "[]";
        QTest::newRow("client data a list") << a << false;
        a = good, a.client = clientData({{"type", "webauthn.create"}});
        QTest::newRow("creation client data") << a << false;
        // Well formed and of the right length, but different at the end from the challenge the
        // proof was built with.
        a = good, a.client = clientData({{"challenge", QStringLiteral("AAECAwQFBgcICQoLDA0OEA")}});
        QTest::newRow("other challenge") << a << false;
        a = good, a.client = clientData({{"origin", PasskeyProof::origin() + '/'}});
        QTest::newRow("origin with slash") << a << false;
        a = good, a.client = clientData({{"crossOrigin", false}});
        QTest::newRow("crossOrigin false") << a << true;
        // Only the JSON boolean true is refused; the text "true" counts as not cross-origin.
        a = good, a.client = clientData({{"crossOrigin", "true"}});
        QTest::newRow("crossOrigin the text true") << a << true;
        a = good, a.client = clientData({{"crossOrigin", true}});
        QTest::newRow("crossOrigin true") << a << false;
    }

    // The proof starts at 1000 and body() gets an absolute time on the same scale, so the 59.9 row
    // passes 1059.9. The call sits in a lambda so that the refused rows can run it inside
    // outcome().
    void assertion() {
        QFETCH(Assertion, assertion);
        QFETCH(bool, accepted);
        const PasskeyProof proof(optionsReply(goodChallenge), 1000);
        const auto build = [&] {
            return proof.body(assertion.id, assertion.client, assertion.authenticator, assertion.signature,
                              assertion.userHandle, 1000 + assertion.elapsed);
        };
        if (accepted)
            QCOMPARE(build().value("challenge").toString(), goodChallenge);
        else
            QCOMPARE(WorkspaceFixture::outcome([&] { build(); }), verifyMessage);
    }

    // Pins the exact JSON sent for a sign-in. QJsonObject::keys() returns sorted names, so the
    // lists compare whatever the insertion order, and an extra or missing key fails.
    void bodyCarriesTheEncodedAssertion() {
        const PasskeyProof proof(optionsReply(goodChallenge), 0);
        const Assertion a;
        const QJsonObject body =
            proof.body("\xfb\xff", a.client, a.authenticator, a.signature, a.userHandle, 1);
        QCOMPARE(body.keys(), (QStringList{"challenge", "client", "credential"}));
        QCOMPARE(body["client"].toString(), QStringLiteral("mobile"));
        const QJsonObject credential = body["credential"].toObject();
        QCOMPARE(credential.keys(),
                 (QStringList{"clientExtensionResults", "id", "rawId", "response", "type"}));
        // The bytes fb ff split into 62, 63 and 60, which base64url writes as '-', '_' and '8'.
        // Standard base64 would give "+/8=", so this one value checks both the alphabet and the
        // missing padding.
        QCOMPARE(credential["id"].toString(), QStringLiteral("-_8"));
        QCOMPARE(credential["rawId"].toString(), QStringLiteral("-_8"));
        QCOMPARE(credential["type"].toString(), QStringLiteral("public-key"));
        QCOMPARE(credential["clientExtensionResults"], QJsonValue(QJsonObject()));
        const QJsonObject response = credential["response"].toObject();
        QCOMPARE(response["clientDataJSON"].toString(), PasskeyProof::encode(a.client));
        QCOMPARE(response["authenticatorData"].toString(), PasskeyProof::encode(a.authenticator));
        QCOMPARE(response["signature"].toString(), PasskeyProof::encode(a.signature));
        QCOMPARE(response["userHandle"].toString(), PasskeyProof::encode("user-1"));

        // A handle that is absent and one that is present but empty must produce the same body.
        for (const std::optional<QByteArray> &none :
             {std::optional<QByteArray>(), std::optional(QByteArray())}) {
            const QJsonObject anonymous = proof.body(a.id, a.client, a.authenticator, a.signature, none, 1);
            // isNull() is false for a missing key, which reads as undefined, so userHandle has to
            // be present with an explicit null.
            QVERIFY(anonymous["credential"]["response"].toObject().value("userHandle").isNull());
        }
    }
};

QTEST_GUILESS_MAIN(TstPasskeyProof)
#include "tst_passkey_proof.moc"
