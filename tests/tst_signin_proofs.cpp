/*
 * Tests two parts of signing in: turning a server's JSON reply into a session or a second-factor
 * request, and proving that a browser callback belongs to the request that was started. A test
 * with a matching _data slot runs once per row, and a refused input is expected as the exact
 * sentence carried by DudidirError. A BrowserProof holds one verifier, one state and a start time;
 * address() opens the attempt, and exchange() later checks the callback against the same object.
 * Times are passed in as seconds, so nothing here waits on a clock.
 */
#include "BrowserProof.h"
#include "DudidirError.h"
#include "SignInResponse.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

namespace {

// Compared character for character with errorDescription(), so a message reworded in the
// application has to be reworded here too.
const QString incomplete = QStringLiteral("The sign-in challenge was incomplete. Start again.");
const QString passwordChange = QStringLiteral("Change your password on the ORV website, then sign in here. "
                                              "Use Forgot password if you need a reset link.");
const QString fallback = QStringLiteral("ORV could not complete sign-in. Please try again.");
const QString mismatch = QStringLiteral("The sign-in response did not match this app request.");
const QString notCompleted =
    QStringLiteral("Browser sign-in was not completed for this request. Please try again.");

// Malformed text gives a null document, whose object() is empty, so a slip in a row's JSON behaves
// like an empty reply and not like a parse error.
QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class SignInProofsTest : public QObject {
    Q_OBJECT

private slots:
    void readReply_data();
    void readReply();
    void longMessageIsCut();

    void base64urlAndChallenge();
    void secretsAreFreshAndUnpadded();
    void startAddress_data();
    void startAddress();

    void callback_data();
    void callback();
};

// The rows fix the order in which a reply is judged: second factor and password change both come
// before tokens, and the refusal texts come last. Rows that expect a sentence leave payload empty,
// because readReply compares it for accepted replies alone.
void SignInProofsTest::readReply_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("kind"); // "secondFactor", "session" or the error's sentence
    QTest::addColumn<QJsonObject>("payload");

    // A second-factor payload is cut down to userId, plus twoFactorChallenge when that is not
    // empty. Tokens and unknown keys such as extra are dropped.
    QTest::newRow("two factor wins over tokens")
        << json(R"({"requiresTwoFactor":true,"userId":"U1","token":"t","refreshToken":"r","extra":1})")
        << "secondFactor" << json(R"({"userId":"U1"})");
    QTest::newRow("two factor with challenge")
        << json(R"({"requiresTwoFactor":true,"userId":"U1","twoFactorChallenge":"C9"})") << "secondFactor"
        << json(R"({"userId":"U1","twoFactorChallenge":"C9"})");
    QTest::newRow("two factor, empty challenge left out")
        << json(R"({"requiresTwoFactor":true,"userId":"U1","twoFactorChallenge":""})") << "secondFactor"
        << json(R"({"userId":"U1"})");
    QTest::newRow("two factor without user")
        << json(R"({"requiresTwoFactor":true})") << incomplete << QJsonObject();
    // A number is not converted to text: userId 7 counts as missing, not as "7".
    QTest::newRow("two factor, numeric user")
        << json(R"({"requiresTwoFactor":true,"userId":7})") << incomplete << QJsonObject();
    // The string "true" is not the Boolean true, so the reply is judged by its tokens. A session's
    // payload is the whole reply, unlike the trimmed second-factor one.
    QTest::newRow("two factor must be a Boolean")
        << json(R"({"requiresTwoFactor":"true","userId":"U1","token":"t","refreshToken":"r"})") << "session"
        << json(R"({"requiresTwoFactor":"true","userId":"U1","token":"t","refreshToken":"r"})");
    QTest::newRow("password change")
        << json(R"({"requiresPasswordChange":true,"token":"t","refreshToken":"r"})") << passwordChange
        << QJsonObject();
    QTest::newRow("tokens") << json(R"({"requiresTwoFactor":false,"token":"t","refreshToken":"r","user":{}})")
                            << "session"
                            << json(
                                   R"({"requiresTwoFactor":false,"token":"t","refreshToken":"r","user":{}})");
    // An empty token counts as absent, which makes the reply a refusal; the server's message then
    // becomes the error sentence.
    QTest::newRow("empty refresh token, message")
        << json(R"({"token":"t","refreshToken":"","message":"Locked"})") << "Locked" << QJsonObject();
    QTest::newRow("empty message, error")
        << json(R"({"message":"","error":"Bad password"})") << "Bad password" << QJsonObject();
    // An error that is an object has no text to show, so the fixed sentence takes its place.
    QTest::newRow("error object") << json(R"({"error":{"code":1}})") << fallback << QJsonObject();
    QTest::newRow("nothing") << QJsonObject() << fallback << QJsonObject();
}

void SignInProofsTest::readReply() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, kind);
    QFETCH(QJsonObject, payload);

    try {
        // A wrong outcome fails in both directions without a QFAIL: an accepted reply gets
        // compared with a sentence, or a thrown sentence with "session".
        const SignInResponse response = SignInResponse::read(reply);
        QCOMPARE(response.kind() == SignInResponse::Kind::session ? "session" : "secondFactor", kind);
        QCOMPARE(response.payload(), payload);
    } catch (const DudidirError &error) {
        QCOMPARE(error.kind(), DudidirError::Kind::invalid);
        QCOMPARE(error.errorDescription(), kind);
    }
}

// The limit is 600 characters as a reader sees them. 700 flags are 2,800 UTF-16 units, and 600
// flags (2,400 units) must remain; cutting at 600 units would leave 150 flags, and cutting at 600
// code points 300.
void SignInProofsTest::longMessageIsCut() {
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7"); // one character, four UTF-16 units
    try {
        SignInResponse::read(QJsonObject{{"message", flag.repeated(700)}});
        QFAIL("A reply without tokens must be refused.");
    } catch (const DudidirError &error) {
        QCOMPARE(error.errorDescription(), flag.repeated(600));
    }
}

void SignInProofsTest::base64urlAndChallenge() {
    // The example of RFC 7636, appendix B.
    const QList<unsigned char> octets{116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                      125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                      191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
    QByteArray verifierBytes;
    for (const unsigned char octet : octets)
        verifierBytes.append(char(octet));
    // 32 bytes are 256 bits, which at 6 bits a character take 43 characters; the "=" that plain
    // Base64 would add must be absent.
    QCOMPARE(verifierBytes.size(), 32);
    const QString verifier = BrowserProof::base64url(verifierBytes);
    QCOMPARE(verifier, QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"));
    // The challenge is hashed from the verifier's text, not from the 32 bytes behind it.
    QCOMPARE(BrowserProof::challenge(verifier),
             QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // 0xFB 0xFF splits into the 6-bit values 62, 63 and 60, so it reaches both characters in which
    // the URL alphabet differs: plain Base64 would give "+/8=".
    QCOMPARE(BrowserProof::base64url(QByteArray("\xfb\xff", 2)), QStringLiteral("-_8"));
}

void SignInProofsTest::secretsAreFreshAndUnpadded() {
    // Both proofs get the same start time, so secrets derived from the time would come out equal
    // and fail below.
    const BrowserProof first(1000);
    const BrowserProof second(1000);
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{43}")));
    for (const QString &secret : {first.verifier(), first.state(), second.verifier(), second.state()})
        QVERIFY2(shape.match(secret).hasMatch(), qPrintable(secret));
    QVERIFY(first.verifier() != second.verifier());
    QVERIFY(first.state() != second.state());
    QVERIFY(first.verifier() != first.state());
    QCOMPARE(first.startedAt(), 1000.0);
}

void SignInProofsTest::startAddress_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("known");
    QTest::newRow("google") << "google" << true;
    QTest::newRow("sso") << "sso" << true;
    QTest::newRow("passkey") << "passkey" << true;
    QTest::newRow("upper case") << "GOOGLE" << false;
    QTest::newRow("apple") << "apple" << false;
}

void SignInProofsTest::startAddress() {
    QFETCH(QString, method);
    QFETCH(bool, known);
    const BrowserProof proof(0);

    try {
        const QUrl address = proof.address(method);
        // Reached when nothing was thrown, so an unknown method that still yields an address fails
        // here.
        QVERIFY(known);
        // Comparing the encoded text also fixes the order of the query items. The address carries
        // the challenge; the verifier stays in the proof until exchange() puts it in the body.
        QCOMPARE(address.toString(QUrl::FullyEncoded),
                 "https://app.orvanel.example/login?mobile=1&return=orv-casting://auth-callback&state=" +
                     proof.state() + "&codeChallenge=" + BrowserProof::challenge(proof.verifier()) +
                     "&codeChallengeMethod=S256&method=" + method);
    } catch (const DudidirError &error) {
        QVERIFY(!known);
        QCOMPARE(error.errorDescription(), QStringLiteral("Unknown sign-in method."));
    }
}

// Two sentences separate two kinds of refusal: a wrong address form or a time outside the window
// gives mismatch, while a well-formed address with unsuitable query items gives notCompleted.
void SignInProofsTest::callback_data() {
    QTest::addColumn<QString>(
        "address"); // "{state}" and "{code}" stand for the proof's state and a valid code
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QString>("error"); // empty: accepted

    const QString good = QStringLiteral("orv-casting://auth-callback?state={state}&code={code}");
    QTest::newRow("valid") << good << 10.0 << "";
    QTest::newRow("order free") << "orv-casting://auth-callback?code={code}&state={state}" << 0.0 << "";
    QTest::newRow("600 s") << good << 600.0 << "";
    // The window runs from 0 to 600 seconds, both ends included. Near 1.7 billion a double still
    // resolves about a quarter of a microsecond, so the extra millisecond survives the addition in
    // callback().
    QTest::newRow("600.001 s") << good << 600.001 << mismatch;
    QTest::newRow("before start") << good << -1.0 << mismatch;
    QTest::newRow("path") << "orv-casting://auth-callback/?state={state}&code={code}" << 1.0 << mismatch;
    QTest::newRow("fragment") << "orv-casting://auth-callback?state={state}&code={code}#x" << 1.0 << mismatch;
    QTest::newRow("port") << "orv-casting://auth-callback:80?state={state}&code={code}" << 1.0 << mismatch;
    QTest::newRow("user") << "orv-casting://me@auth-callback?state={state}&code={code}" << 1.0 << mismatch;
    // QUrl lower-cases scheme and host while parsing, so a check on the parsed address alone would
    // accept this row and the next.
    QTest::newRow("upper-case scheme")
        << "ORV-CASTING://auth-callback?state={state}&code={code}" << 1.0 << mismatch;
    QTest::newRow("upper-case host") << "orv-casting://Auth-Callback?state={state}&code={code}" << 1.0
                                     << mismatch;
    QTest::newRow("longer host") << "orv-casting://auth-callback.example?state={state}&code={code}" << 1.0
                                 << mismatch;
    QTest::newRow("other scheme") << "https://auth-callback?state={state}&code={code}" << 1.0 << mismatch;
    // %zz is no valid escape. QUrl's tolerant parsing would repair it, so getting the mismatch
    // sentence depends on a stricter reading.
    QTest::newRow("not a URL") << "orv-casting://auth-callback?state={state}&code={code}%zz" << 1.0
                               << mismatch;
    QTest::newRow("no query") << "orv-casting://auth-callback" << 1.0 << notCompleted;
    // The mere presence of an error item refuses the callback, even with an empty value beside a
    // valid state and code.
    QTest::newRow("empty error") << good + "&error=" << 1.0 << notCompleted;
    QTest::newRow("error") << "orv-casting://auth-callback?state={state}&error=access_denied" << 1.0
                           << notCompleted;
    QTest::newRow("state twice") << good + "&state={state}" << 1.0 << notCompleted;
    QTest::newRow("unknown item") << good + "&next=/" << 1.0 << notCompleted;
    QTest::newRow("wrong state") << "orv-casting://auth-callback?state=other&code={code}" << 1.0
                                 << notCompleted;
    QTest::newRow("state without value")
        << "orv-casting://auth-callback?state&code={code}" << 1.0 << notCompleted;
    QTest::newRow("42-character code")
        << "orv-casting://auth-callback?state={state}&code={code42}" << 1.0 << notCompleted;
    QTest::newRow("44-character code")
        << "orv-casting://auth-callback?state={state}&code={code}A" << 1.0 << notCompleted;
    // A pattern ending in "$" would still match before a final line break; the check has to reach
    // the true end of the code.
    QTest::newRow("code with a line break")
        << "orv-casting://auth-callback?state={state}&code={code}%0A" << 1.0 << notCompleted;
}

void SignInProofsTest::callback() {
    QFETCH(QString, address);
    QFETCH(double, elapsed);
    QFETCH(QString, error);

    const double started = 1'700'000'000;
    const BrowserProof proof(started);
    // 20 + 2 + 21 = 43 characters, with "-" and "_" among them so that both must be accepted.
    const QString code =
        QStringLiteral("A").repeated(20) + QStringLiteral("-_") + QStringLiteral("z").repeated(21);
    // The state is random for each proof, so the rows cannot hold it. The closing brace keeps
    // "{code}" from matching inside "{code42}", which leaves the order of the replacements free.
    address.replace("{state}", proof.state()).replace("{code42}", code.left(42)).replace("{code}", code);

    try {
        const QJsonObject body = proof.exchange(address, started + elapsed);
        QVERIFY2(error.isEmpty(), qPrintable(address));
        // The whole object is compared, so an extra key fails as well as a missing one.
        QCOMPARE(body, QJsonObject({{"code", code},
                                    {"codeVerifier", proof.verifier()},
                                    {"state", proof.state()},
                                    {"redirectUri", "orv-casting://auth-callback"}}));
    } catch (const DudidirError &caught) {
        QCOMPARE(caught.kind(), DudidirError::Kind::invalid);
        QCOMPARE(caught.errorDescription(), error);
    }
}

QTEST_GUILESS_MAIN(SignInProofsTest)
#include "tst_signin_proofs.moc"
