/*
 * Tests sign-in with Apple as a chain that one AppleSignInProof holds together: its request
 * carries a challenge derived from its verifier, the service's reply is checked and given a
 * lifetime, and the credential is accepted only with the proof's own state and within that
 * lifetime. The first tests take these steps one at a time, passing the clock in as a plain
 * number. The last two run AppleSignInFlow::complete with lambdas in place of the network and
 * Apple's dialog, to see what is posted and where the flow stops. Replies come from
 * serviceChallenge(), which is valid unless a test changes it.
 */
#include "AppleSignInFlow.h"
#include "AppleSignInProof.h"
#include "BrowserProof.h"
#include "DudidirError.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QTest>

namespace {

const QString unverified = QStringLiteral("Apple sign-in could not be verified. Start again.");
// 43 characters is what 32 bytes make in base64url without padding, and the shortest length the
// rows below accept.
const QString token43 = QString(43, 'n');

// Starts from a reply that passes and lays the changes over it, so that a row breaks one rule at a
// time and its refusal can have no other cause.
QJsonObject serviceChallenge(const QJsonObject &changes = {}) {
    QJsonObject reply{{QStringLiteral("success"), true},
                      {QStringLiteral("challengeId"), QString(43, 'c')},
                      {QStringLiteral("nonce"), token43},
                      {QStringLiteral("expiresIn"), 120}};
    // insert() replaces the value of a key already there. A key can't be taken out this way, which
    // is why the "no success" row removes it by hand.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        reply.insert(it.key(), it.value());
    return reply;
}

// A type the sign-in code can't know, so catching it at the far end shows that the flow lets a
// foreign exception through unchanged.
class Cancelled : public std::exception {};

} // namespace

// QTest keeps column values in QVariant, so the credential must be a known metatype. The macro has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(AppleCredential)

class TstAppleSignIn : public QObject {
    Q_OBJECT

private slots:
    void requestCarriesTheVerifiersChallenge() {
        const AppleSignInProof proof;
        const QJsonObject body = proof.request(QStringLiteral("com.orvanel.voridez"));
        QCOMPARE(body.value("audience").toString(), QStringLiteral("com.orvanel.voridez"));
        QCOMPARE(body.value("codeChallenge").toString(), BrowserProof::challenge(proof.verifier()));
        QCOMPARE(body.value("codeChallengeMethod").toString(), QStringLiteral("S256"));
        // With the three fields checked above, a size of 3 means that neither the verifier nor the
        // state leaves with the first request.
        QCOMPARE(body.size(), 3);
        QVERIFY(proof.verifier() != proof.state());
        QCOMPARE(proof.state().size(), 43);
        // An empty audience is refused before a body is made.
        QCOMPARE(WorkspaceFixture::outcome([&] { proof.request(QString()); }),
                 QStringLiteral("This app\u2019s Apple sign-in identity is unavailable."));
    }

    // Both sides of each limit: success must be the JSON value true, the id runs from 43 to 128
    // characters, and expiresIn is a whole number from 1 to 300.
    void challengeReply_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("valid") << serviceChallenge() << true;
        QTest::newRow("success the text true") << serviceChallenge({{"success", "true"}}) << false;
        QTest::newRow("success false") << serviceChallenge({{"success", false}}) << false;
        QTest::newRow("no success") << [] {
            QJsonObject r = serviceChallenge();
            r.remove("success");
            return r;
        }() << false;
        QTest::newRow("id of 42") << serviceChallenge({{"challengeId", QString(42, 'c')}}) << false;
        QTest::newRow("id of 128") << serviceChallenge({{"challengeId", QString(128, 'c')}}) << true;
        QTest::newRow("id of 129") << serviceChallenge({{"challengeId", QString(129, 'c')}}) << false;
        // 42 letters and one sign make the usual 43, so it is the character that is refused here
        // and not the length.
        QTest::newRow("nonce with =") << serviceChallenge({{"nonce", QString(42, 'n') + '='}}) << false;
        QTest::newRow("nonce with +") << serviceChallenge({{"nonce", QString(42, 'n') + '+'}}) << false;
        QTest::newRow("nonce a number") << serviceChallenge({{"nonce", 12345}}) << false;
        // A JSON true must not pass for the number 1, which the row "expiresIn 1" accepts.
        QTest::newRow("expiresIn true") << serviceChallenge({{"expiresIn", true}}) << false;
        QTest::newRow("expiresIn 0") << serviceChallenge({{"expiresIn", 0}}) << false;
        QTest::newRow("expiresIn 1") << serviceChallenge({{"expiresIn", 1}}) << true;
        QTest::newRow("expiresIn 300") << serviceChallenge({{"expiresIn", 300}}) << true;
        QTest::newRow("expiresIn 300.5") << serviceChallenge({{"expiresIn", 300.5}}) << false;
        // 1.5 lies well within the range, so this row fails for being a fraction; 300.5 above
        // could also fail for being too large.
        QTest::newRow("expiresIn 1.5") << serviceChallenge({{"expiresIn", 1.5}}) << false;
        QTest::newRow("expiresIn 301") << serviceChallenge({{"expiresIn", 301}}) << false;
        QTest::newRow("expiresIn the text 60") << serviceChallenge({{"expiresIn", "60"}}) << false;
    }

    void challengeReply() {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, accepted);
        const AppleSignInProof proof;
        if (!accepted) {
            // Whatever the fault in the reply, the person sees the same sentence, which doesn't
            // tell which field was wrong.
            QCOMPARE(WorkspaceFixture::outcome([&] { proof.challenge(reply, 1000); }), unverified);
            return;
        }
        const AppleChallenge challenge = proof.challenge(reply, 1000);
        QCOMPARE(challenge.id, reply.value("challengeId").toString());
        QCOMPARE(challenge.nonce, reply.value("nonce").toString());
        QCOMPARE(challenge.receivedAt, 1000.0);
        // The lifetime counts from the time passed in as receipt: the valid row gives 1000 + 120 =
        // 1120.
        QCOMPARE(challenge.expiresAt, 1000 + reply.value("expiresIn").toDouble());
    }

    // Expiry and credential faults have sentences of their own. An empty expected sentence marks a
    // row that must succeed.
    void exchange_data() {
        QTest::addColumn<double>("at");
        QTest::addColumn<AppleCredential>("credential");
        QTest::addColumn<QString>("expected");
        const QString expired = QStringLiteral("Apple sign-in expired. Please start again.");
        const QString foreign = QStringLiteral("Apple did not return a sign-in response for this request.");
        // "STATE" stands for the proof's own state.
        const AppleCredential good{QStringLiteral("id-token"), QStringLiteral("STATE"), std::nullopt,
                                   std::nullopt, std::nullopt};
        QTest::newRow("at receipt") << 1000.0 << good << QString();
        // The lifetime of 120 seconds from 1000 excludes its end: 1000 is still good, 1120 is
        // already too late.
        QTest::newRow("at expiry") << 1120.0 << good << expired;
        // A clock that has gone back behind the receipt counts as expired too, so setting it back
        // can't lengthen the lifetime.
        QTest::newRow("before receipt") << 999.0 << good << expired;
        AppleCredential c = good;
        c.state.reset();
        QTest::newRow("no state") << 1001.0 << c << foreign;
        c.state = QStringLiteral("other");
        QTest::newRow("other state") << 1001.0 << c << foreign;
        // Starting from good again also undoes the state "other" set for the row before.
        c = good, c.identityToken.clear();
        QTest::newRow("empty token") << 1001.0 << c << foreign;
        // The limit counts UTF-8 bytes: the accented letter takes two, so 19998 + 2 = 20000
        // passes.
        c = good, c.identityToken = QString(19998, 't') + QStringLiteral("\u00e9");
        QTest::newRow("20000 bytes") << 1001.0 << c << QString();
        // 19999 + 2 = 20001 bytes, yet just 20000 characters: a limit counted in characters would
        // let this one through.
        c = good, c.identityToken = QString(19999, 't') + QStringLiteral("\u00e9");
        QTest::newRow("20001 bytes") << 1001.0 << c << foreign;
    }

    void exchange() {
        QFETCH(double, at);
        QFETCH(AppleCredential, credential);
        QFETCH(QString, expected);
        const AppleSignInProof proof;
        // The data function runs before this proof exists, so the real state can be put in only
        // here. A missing or different state stays as the row gave it.
        if (credential.state == QStringLiteral("STATE"))
            credential.state = proof.state();
        const AppleChallenge challenge = proof.challenge(serviceChallenge(), 1000);
        if (expected.isEmpty())
            QCOMPARE(proof.exchange(credential, challenge, at).value("idToken").toString(),
                     credential.identityToken);
        else
            QCOMPARE(WorkspaceFixture::outcome([&] { proof.exchange(credential, challenge, at); }), expected);
    }

    // Optional parts of the credential appear in the body only when they hold text: the missing
    // code and the empty first name are both left out, not sent as null or "".
    void exchangeBodyLeavesOutEmptyValues() {
        const AppleSignInProof proof;
        const AppleChallenge challenge = proof.challenge(serviceChallenge(), 0);
        const QJsonObject body = proof.exchange(
            AppleCredential{"tok", proof.state(), std::nullopt, QString(), QStringLiteral("Okafor")},
            challenge, 1);
        // Comparing the whole object also catches a field that should not be there.
        QCOMPARE(body, (QJsonObject{{"idToken", "tok"},
                                    {"challengeId", challenge.id},
                                    {"codeVerifier", proof.verifier()},
                                    {"lastName", "Okafor"}}));
        const QJsonObject full = proof.exchange(AppleCredential{"tok", proof.state(), QStringLiteral("code"),
                                                                QStringLiteral("Ada"), std::nullopt},
                                                challenge, 1);
        QCOMPARE(full.value("authorizationCode").toString(), QStringLiteral("code"));
        QCOMPARE(full.value("firstName").toString(), QStringLiteral("Ada"));
        QVERIFY(!full.contains("lastName"));
    }

    // Follows one sign-in through challenge, authorization and exchange, with a clock that stands
    // still at 5000 so that the challenge can't expire in between.
    void flowRunsTheThreeLegs() {
        QList<QPair<QString, QJsonObject>> posts;
        QString authorizedNonce;
        const QJsonObject reply = runTask(AppleSignInFlow::complete(
            QStringLiteral("com.orvanel.voridez"),
            [&](const QString &path, const QJsonObject &body) -> QCoro::Task<QJsonObject> {
                posts.append({path, body});
                // Only the first path ends with "challenge"; the second post gets the session
                // tokens, which complete() hands back as its result.
                co_return path.endsWith("challenge") ? serviceChallenge()
                                                     : QJsonObject{{"token", "t"}, {"refreshToken", "r"}};
            },
            [&](const QString &nonce, const QString &state) -> QCoro::Task<AppleCredential> {
                // The state is echoed back as given, since the proof would refuse any other, and
                // the nonce is kept to compare with the one in the service's reply.
                authorizedNonce = nonce;
                co_return AppleCredential{"apple-token", state, std::nullopt, std::nullopt, std::nullopt};
            },
            [] { return 5000.0; }));
        QCOMPARE(reply.value("token").toString(), QStringLiteral("t"));
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[0].first, QStringLiteral("/auth/apple/native/challenge"));
        QCOMPARE(posts[1].first, QStringLiteral("/auth/apple/native"));
        QCOMPARE(authorizedNonce, token43);
        QCOMPARE(posts[1].second.value("idToken").toString(), QStringLiteral("apple-token"));
        QCOMPARE(posts[1].second.value("challengeId").toString(), QString(43, 'c'));
        // Hashing the verifier of the second post gives the challenge of the first, so both came
        // from the same proof.
        QCOMPARE(BrowserProof::challenge(posts[1].second.value("codeVerifier").toString()),
                 posts[0].second.value("codeChallenge").toString());
    }

    void flowStopsAtTheFirstError() {
        int posts = 0;
        const auto post = [&](const QString &, const QJsonObject &) -> QCoro::Task<QJsonObject> {
            ++posts;
            co_return serviceChallenge();
        };
        QVERIFY_THROWS_EXCEPTION(
            Cancelled, runTask(AppleSignInFlow::complete(
                           "aud", post, [](const QString &, const QString &) -> QCoro::Task<AppleCredential> {
                               throw Cancelled();
                               // Never reached, but co_return makes this lambda a coroutine: the
                               // exception then comes out when the task is awaited, not from the
                               // call itself.
                               co_return AppleCredential{};
                           })));
        // The challenge was fetched, but without a credential nothing is exchanged.
        QCOMPARE(posts, 1);

        posts = 0;
        QCOMPARE(
            WorkspaceFixture::outcome([&] {
                runTask(AppleSignInFlow::complete(
                    QString(), post, [](const QString &, const QString &) -> QCoro::Task<AppleCredential> {
                        co_return AppleCredential{};
                    }));
            }),
            QStringLiteral("This app\u2019s Apple sign-in identity is unavailable."));
        // The audience is checked before the first post, so the service hears nothing.
        QCOMPARE(posts, 0);
    }
};

// Nothing here draws or opens a window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstAppleSignIn)
#include "tst_apple_signin.moc"
