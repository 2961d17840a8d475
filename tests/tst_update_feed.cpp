/*
 * Checks how an update manifest is read, compared with the installed copy and fetched. The reading
 * rules are tested by calling NativeRelease directly; the fetching is tested by running
 * NativeUpdateClient against a fake service through a loopback transport, which notes the
 * addresses asked for. The tables start from one valid manifest and change a few of its fields, so
 * that a row shows the effect of those fields. Each row gets a new service and an empty address
 * list, and a test has to register its reply before it starts a check.
 */
#include "DudidirError.h"
#include "FakeDudidirService.h"
#include "JsonError.h"
#include "LoopbackTransport.h"
#include "NativeRelease.h"
#include "NativeUpdateClient.h"
#include "NetworkError.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

using Reply = FakeDudidirService::Reply;

namespace {

// How a check ended: with a release, without one, or with a DudidirError (invalid), a JsonError
// (decoding) or a NetworkError (network).
enum class Outcome { release, none, invalid, decoding, network };

const QString feedPath = QStringLiteral("/dudidir/native/production/linux-x64/latest.json");
// Expected when the bytes themselves turn out to be too many. A Content-Length header that already
// declares too many gets the tryAgain sentence instead.
const QString tooLarge = QStringLiteral("The update response is too large.");
const QString tryAgain = QStringLiteral("ORV could not check for updates. Try again when connected.");
const QString incompatible = QStringLiteral("This update is not compatible with your version of Voridez.");
const QString badVersion = QStringLiteral("The update has an invalid version.");
const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// Spelled out here without asking NativeUpdateClient, so a changed address in the client does not
// slip into the expected values.
QString address(const QString &platform, const QString &architecture, const QString &file) {
    return "https://downloads.orvanel.example/dudidir/native/production/" + platform + '-' + architecture +
           '/' + file;
}

// A valid manifest of release 1.4.0 build 120 for Linux on x64.
QJsonObject manifest() {
    // The file name in url repeats version, build, platform and architecture. A test that changes
    // one of these has to change url as well, unless a refusal is what it expects.
    return QJsonObject{
        {"schema", 1},
        {"product", "orv-casting-native"},
        {"channel", "production"},
        {"platform", "linux"},
        {"architecture", "x64"},
        {"version", "1.4.0"},
        {"build", 120},
        {"url", address("linux", "x64", "ORV-Voridez-1.4.0-build120-linux-x64.tar.gz")},
        {"sha256", digest},
        {"size", 48'000'000},
        {"notes", "Faster check-in."},
    };
}

// Changes a copy, so calls can be nested to alter several fields. An Undefined value removes the
// key, while a null value keeps the key and stores JSON null.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value) {
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

QByteArray bytes(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The manifest followed by spaces up to `size` bytes, which JSON ignores.
QByteArray padded(const QJsonObject &object, qsizetype size) {
    // The size has to be at least the length of the compact manifest; the result is then exactly
    // that many bytes long.
    QByteArray data = bytes(object);
    data.append(size - data.size(), ' ');
    return data;
}

// The last piece may be shorter: 65,536 bytes in pieces of 10,000 give six full pieces and one of
// 5,536. The piece length has to be above zero, or the loop would not advance.
QList<QByteArray> pieces(const QByteArray &data, qsizetype piece) {
    QList<QByteArray> list;
    for (qsizetype at = 0; at < data.size(); at += piece)
        list.append(data.mid(at, piece));
    return list;
}

// Sets no Content-Length, so the size shows only as the chunks arrive. The status stays at the
// default of Reply; a row that needs another status or a declared length adds it to the result.
Reply chunked(QList<QByteArray> chunks, int intervalMs = 0) {
    Reply reply;
    reply.headers = {{"Content-Type", "application/json"}};
    reply.chunks = std::move(chunks);
    reply.chunkIntervalMs = intervalMs;
    return reply;
}

// The sentence of the DudidirError the call throws; empty when it throws nothing.
QString invalidMessage(const std::function<void()> &call) {
    // Only a DudidirError becomes text. Other exceptions, such as a JsonError, pass through, so a
    // row that expects a sentence cannot be satisfied by a decoding failure.
    try {
        call();
    } catch (const DudidirError &error) {
        return error.errorDescription();
    }
    return {};
}

// Has to mirror manifest() field by field, because the tests compare the whole release with it.
NativeRelease expectedRelease() {
    NativeRelease release;
    release.schema = 1;
    release.product = "orv-casting-native";
    release.channel = "production";
    release.platform = "linux";
    release.architecture = "x64";
    release.version = "1.4.0";
    release.build = 120;
    release.url = address("linux", "x64", "ORV-Voridez-1.4.0-build120-linux-x64.tar.gz");
    release.sha256 = digest;
    release.size = 48'000'000;
    release.notes = "Faster check-in.";
    return release;
}

} // namespace

// Lets the two types be stored in the columns of a test table and fetched again.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Reply)

class UpdateFeedTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numbers_data();
    void numbers();
    void compare_data();
    void compare();

    void readAcceptsValidManifests_data();
    void readAcceptsValidManifests();
    void readRefusesInOrder_data();
    void readRefusesInOrder();
    void readPassesDecodingErrorsThrough_data();
    void readPassesDecodingErrorsThrough();

    void checkSendsOnePlainRequest();
    void checkOutcomes_data();
    void checkOutcomes();
    void slowRepliesTimeOut_data();
    void slowRepliesTimeOut();
    void checkWithItsOwnNetwork();
    void feedAddress_data();
    void feedAddress();
    void installedTarget();

private:
    std::unique_ptr<FakeDudidirService> m_service;
    // Every address the checks' transports were asked for.
    QList<QUrl> m_urls;

    // Bound to the service of the current test, so a factory has to be made anew after each init.
    NativeUpdateClient::TransportFactory loopback() { return LoopbackTransport::maker(*m_service, &m_urls); }
};

// Qt Test runs this before each row of a table too, so request counts start from zero and no
// registered reply carries over.
void UpdateFeedTest::init() {
    m_service = std::make_unique<FakeDudidirService>();
    m_urls.clear();
}

void UpdateFeedTest::cleanup() {
    m_service.reset();
}

void UpdateFeedTest::numbers_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<qint64>>("expected"); // empty: invalid

    QTest::newRow("1.0.0") << "1.0.0" << QList<qint64>{1, 0, 0};
    QTest::newRow("0.0.0") << "0.0.0" << QList<qint64>{0, 0, 0};
    QTest::newRow("1.10.0") << "1.10.0" << QList<qint64>{1, 10, 0};
    // Six digits are the longest part that is accepted; 1000000 in a row below has seven and is
    // refused.
    QTest::newRow("largest") << "999999.999999.999999" << QList<qint64>{999999, 999999, 999999};
    QTest::newRow("leading zero") << "01.0.0" << QList<qint64>{};
    QTest::newRow("two parts") << "1.0" << QList<qint64>{};
    QTest::newRow("four parts") << "1.0.0.0" << QList<qint64>{};
    QTest::newRow("suffix") << "1.0.0-beta" << QList<qint64>{};
    QTest::newRow("seven digits") << "1000000.0.0" << QList<qint64>{};
    QTest::newRow("leading space") << " 1.0.0" << QList<qint64>{};
    // In many regular expression dialects $ also matches before a final newline, so a pattern
    // anchored that way would let this version pass.
    QTest::newRow("trailing newline") << "1.0.0\n" << QList<qint64>{};
    // U+0661 is the Arabic-Indic digit one, which Unicode counts as a decimal digit. A test such
    // as QChar::isDigit would accept it; only ASCII digits are valid here.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("1.\u0661.0") << QList<qint64>{};
    QTest::newRow("empty") << "" << QList<qint64>{};
}

void UpdateFeedTest::numbers() {
    QFETCH(QString, version);
    QFETCH(QList<qint64>, expected);

    // An empty list marks a version that has to be refused; the valid rows list three numbers.
    if (expected.isEmpty()) {
        QCOMPARE(invalidMessage([&] { NativeRelease::numbers(version); }), badVersion);
        return;
    }
    QCOMPARE(NativeRelease::numbers(version), expected);
}

void UpdateFeedTest::compare_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("build");
    QTest::addColumn<int>("expected"); // the release against the installed copy: 1 newer, 0 same, -1 older

    // The release is 1.4.0 build 120. Its version is already newer than 1.3.9, so the higher
    // installed build of 500 does not count.
    QTest::newRow("older installed version, higher build") << "1.3.9" << qint64(500) << 1;
    QTest::newRow("same version and build") << "1.4.0" << qint64(120) << 0;
    QTest::newRow("same version, lower build") << "1.4.0" << qint64(119) << 1;
    QTest::newRow("same version, higher build") << "1.4.0" << qint64(121) << -1;
    // As numbers 4 is less than 10, which makes the release older. Compared as text, "1.4.0" would
    // come after "1.10.0" and the result would be reversed.
    QTest::newRow("numbers compare as integers") << "1.10.0" << qint64(1) << -1;
}

void UpdateFeedTest::compare() {
    QFETCH(QString, version);
    QFETCH(qint64, build);
    QFETCH(int, expected);

    const std::strong_ordering order = expectedRelease().compare(version, build);
    // A std::strong_ordering can only be compared with a literal zero, so it is turned into the
    // -1, 0 or 1 that the table holds.
    QCOMPARE(order < 0 ? -1 : order > 0 ? 1 : 0, expected);
}

void UpdateFeedTest::readAcceptsValidManifests_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("architecture");

    // Changes platform, architecture and address together, since a manifest in which they disagree
    // is refused. The file ending differs by platform: .tar.gz, .zip or .exe.
    const auto release = [](const QString &platform, const QString &architecture, const QString &file) {
        return bytes(with(with(with(manifest(), "platform", platform), "architecture", architecture), "url",
                          address(platform, architecture, file)));
    };
    QTest::newRow("linux x64") << bytes(manifest()) << "linux"
                               << "x64";
    QTest::newRow("linux arm64") << release("linux", "arm64", "ORV-Voridez-1.4.0-build120-linux-arm64.tar.gz")
                                 << "linux"
                                 << "arm64";
    QTest::newRow("macos arm64") << release("macos", "arm64", "ORV-Voridez-1.4.0-build120-macos-arm64.zip")
                                 << "macos"
                                 << "arm64";
    QTest::newRow("windows x64") << release("windows", "x64", "ORV-Voridez-1.4.0-build120-windows-x64.exe")
                                 << "windows"
                                 << "x64";

    // 4000 user-perceived characters of two UTF-16 units each.
    QString notes;
    // Each round adds an e and a combining acute accent, which a reader sees as one character. The
    // text has 8,000 UTF-16 units but 4,000 characters, so a limit counted in units would refuse
    // it. In UTF-8 it takes 12,000 bytes, well inside the size limit of the manifest.
    for (int i = 0; i < 4000; ++i)
        notes += QString::fromUtf8("e\u0301");
    QTest::newRow("notes of 4000 characters") << bytes(with(manifest(), "notes", notes)) << "linux"
                                              << "x64";
    // Notes may be empty but not missing, and a key that the reader does not know is ignored.
    QTest::newRow("empty notes, unknown key")
        << bytes(with(with(manifest(), "notes", ""), "extra", 1)) << "linux"
        << "x64";
    // Both numbers are the highest allowed: build 2,000,000,000 and 1,073,741,824 bytes. The
    // address has to name the same build.
    QTest::newRow("largest build and size")
        << bytes(with(with(with(manifest(), "build", 2'000'000'000), "size", qint64(1) << 30), "url",
                      address("linux", "x64", "ORV-Voridez-1.4.0-build2000000000-linux-x64.tar.gz")))
        << "linux"
        << "x64";
    // The limit itself is still accepted; one byte more is refused in the next table.
    QTest::newRow("exactly 65,536 bytes") << padded(manifest(), 65'536) << "linux"
                                          << "x64";
}

void UpdateFeedTest::readAcceptsValidManifests() {
    QFETCH(QByteArray, data);
    QFETCH(QString, platform);
    QFETCH(QString, architecture);

    // The expected values are taken from the same bytes through Qt's own parser, so the rows need
    // no columns for them.
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    const NativeRelease release = NativeRelease::read(data, platform, architecture);
    QCOMPARE(release.platform, platform);
    QCOMPARE(release.architecture, architecture);
    QCOMPARE(release.url, object["url"].toString());
    QCOMPARE(release.notes, object["notes"].toString());
    QCOMPARE(release.build, object["build"].toInteger());
    QCOMPARE(release.size, object["size"].toInteger());
    // Rows that carry the standard manifest, padded or not, are compared as a whole, which also
    // covers the fields not checked one by one above.
    if (object == manifest())
        QCOMPARE(release, expectedRelease());
}

// Several rows break more than one rule, and the expected sentence then tells which rule is
// applied first: size, then decoding, then version, then the rest.
void UpdateFeedTest::readRefusesInOrder_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QString>("message");

    const QByteArray valid = bytes(manifest());
    const auto changed = [](const QString &key, const QJsonValue &value) {
        return bytes(with(manifest(), key, value));
    };
    const QString url = manifest()["url"].toString();

    // These bytes are not valid JSON, so a reader that decoded before measuring would throw a
    // JsonError instead of giving this sentence.
    QTest::newRow("65,537 bytes, before decoding") << QByteArray(65'537, '{') << "linux"
                                                   << "x64" << tooLarge;
    // Apart from one space too many this manifest is valid, so only the byte count refuses it.
    QTest::newRow("valid manifest padded to 65,537 bytes") << padded(manifest(), 65'537) << "linux"
                                                           << "x64" << tooLarge;
    // Version 1.4 and schema 2 are both wrong, and the sentence about the version has to win.
    QTest::newRow("invalid version before any other rule")
        << bytes(with(with(manifest(), "version", "1.4"), "schema", 2)) << "linux"
        << "x64" << badVersion;
    QTest::newRow("version with a suffix") << changed("version", "1.4.0-beta") << "linux"
                                           << "x64" << badVersion;

    // The manifest and the caller agree on ios, so comparing the two with each other is not enough
    // to refuse it.
    QTest::newRow("unknown platform asked") << bytes(with(manifest(), "platform", "ios")) << "ios"
                                            << "x64" << incompatible;
    QTest::newRow("unknown architecture asked") << bytes(with(manifest(), "architecture", "x86")) << "linux"
                                                << "x86" << incompatible;
    QTest::newRow("schema 2") << changed("schema", 2) << "linux"
                              << "x64" << incompatible;
    QTest::newRow("other product") << changed("product", "orv-casting") << "linux"
                                   << "x64" << incompatible;
    QTest::newRow("other channel") << changed("channel", "beta") << "linux"
                                   << "x64" << incompatible;
    // The names are compared exactly, so Linux is not linux.
    QTest::newRow("platform letter case") << changed("platform", "Linux") << "linux"
                                          << "x64" << incompatible;
    QTest::newRow("manifest for another platform") << valid << "macos"
                                                   << "x64" << incompatible;
    QTest::newRow("manifest for another architecture") << valid << "linux"
                                                       << "arm64" << incompatible;
    // The address follows the build, so that only the build's range refuses these.
    const auto build = [](qint64 number) {
        return bytes(with(with(manifest(), "build", number), "url",
                          address("linux", "x64",
                                  QStringLiteral("ORV-Voridez-1.4.0-build%1-linux-x64.tar.gz").arg(number))));
    };
    // Accepted builds run from 1 to 2,000,000,000; this row and the next lie one step outside on
    // either side.
    QTest::newRow("build 0") << build(0) << "linux"
                             << "x64" << incompatible;
    QTest::newRow("build 2,000,000,001") << build(2'000'000'001) << "linux"
                                         << "x64" << incompatible;
    QTest::newRow("build -1") << build(-1) << "linux"
                              << "x64" << incompatible;
    QTest::newRow("size 0") << changed("size", 0) << "linux"
                            << "x64" << incompatible;
    // One byte more than the 2 to the power of 30 accepted above.
    QTest::newRow("size 1,073,741,825") << changed("size", (qint64(1) << 30) + 1) << "linux"
                                        << "x64" << incompatible;
    QString notes;
    // Here the accented letter is a single code point and a single UTF-16 unit, so 4001 rounds
    // give 4001 characters, one too many however they are counted.
    for (int i = 0; i < 4001; ++i)
        notes += QString::fromUtf8("\u00e9");
    QTest::newRow("notes of 4001 characters") << changed("notes", notes) << "linux"
                                              << "x64" << incompatible;
    QTest::newRow("upper-case sha256") << changed("sha256", digest.toUpper()) << "linux"
                                       << "x64" << incompatible;
    QTest::newRow("short sha256") << changed("sha256", digest.left(63)) << "linux"
                                  << "x64" << incompatible;
    // Host names ignore case in general, but the address has to equal the expected text exactly,
    // so a different letter in the file name is refused.
    QTest::newRow("url differing only in case")
        << changed("url", QString(url).replace("Voridez", "voridez")) << "linux"
        << "x64" << incompatible;
    QTest::newRow("url with a query") << changed("url", url + "?x=1") << "linux"
                                      << "x64" << incompatible;
    QTest::newRow("url over plain http") << changed("url", QString(url).replace("https:", "http:")) << "linux"
                                         << "x64" << incompatible;
    // Build 121 is within the range, but the address still names build 120.
    QTest::newRow("url of another build") << changed("build", 121) << "linux"
                                          << "x64" << incompatible;
    // The .zip ending belongs to the macOS file, so it is refused for Linux although the rest of
    // the address fits.
    QTest::newRow("url with the macOS extension")
        << changed("url", QString(url).replace(".tar.gz", ".zip")) << "linux"
        << "x64" << incompatible;
}

void UpdateFeedTest::readRefusesInOrder() {
    QFETCH(QByteArray, data);
    QFETCH(QString, platform);
    QFETCH(QString, architecture);
    QFETCH(QString, message);

    // If read accepts the manifest, the sentence is empty and the comparison fails.
    QCOMPARE(invalidMessage([&] { NativeRelease::read(data, platform, architecture); }), message);
}

void UpdateFeedTest::readPassesDecodingErrorsThrough_data() {
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("missing notes") << bytes(with(manifest(), "notes", QJsonValue::Undefined));
    // Decoding comes before the rules: the wrong schema alone would give the incompatible
    // sentence, but the missing key already ends the reading with a JsonError.
    QTest::newRow("missing notes and wrong schema")
        << bytes(with(with(manifest(), "notes", QJsonValue::Undefined), "schema", 2));
    QTest::newRow("null notes") << bytes(with(manifest(), "notes", QJsonValue::Null));
    QTest::newRow("build as text") << bytes(with(manifest(), "build", "120"));
    // The size has to be a whole number; 1.5 is refused while decoding and not rounded.
    QTest::newRow("fractional size") << bytes(with(manifest(), "size", 1.5));
    QTest::newRow("not JSON") << QByteArray("<html>");
    // Valid JSON, but the manifest has to be an object.
    QTest::newRow("a list") << QByteArray("[]");
    QTest::newRow("empty") << QByteArray();
}

void UpdateFeedTest::readPassesDecodingErrorsThrough() {
    QFETCH(QByteArray, data);

    QVERIFY_THROWS_EXCEPTION(JsonError, NativeRelease::read(data, "linux", "x64"));
}

void UpdateFeedTest::checkSendsOnePlainRequest() {
    // A cookie the feed sets is never sent back by a later check.
    Reply reply = FakeDudidirService::json(200, manifest());
    reply.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("tracked=1; Path=/")));
    m_service->on("GET", feedPath, reply);

    // The client may be released as soon as the check has started.
    auto task = std::make_unique<NativeUpdateClient>(loopback())->check("linux", "x64");
    // The temporary client is gone by the time the task runs on here, so the task has to keep what
    // it needs by itself.
    const std::optional<NativeRelease> release = runTask(std::move(task));
    const NativeUpdateClient again(loopback());
    QVERIFY(runTask(again.check("linux", "x64")));

    QVERIFY(release);
    QCOMPARE(*release, expectedRelease());
    const QUrl feedUrl("https://downloads.orvanel.example/dudidir/native/production/linux-x64/latest.json");
    // The list holds the public address as the client asked for it, although the loopback
    // transport brought the requests to the fake service.
    QCOMPARE(m_urls, (QList<QUrl>{feedUrl, feedUrl}));
    QCOMPARE(m_service->requests().size(), 2);
    // The second request matters most for the cookie, because by then the first reply has set one.
    for (const FakeDudidirService::Request &sent : m_service->requests()) {
        QCOMPARE(sent.method, "GET");
        QCOMPARE(sent.path, feedPath);
        QCOMPARE(sent.header("accept"), "application/json");
        QCOMPARE(sent.header("cache-control"), "no-cache");
        QVERIFY(!sent.hasHeader("cookie"));
        QVERIFY(!sent.hasHeader("authorization"));
    }
}

void UpdateFeedTest::checkOutcomes_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");

    // A row whose reply stalls waits far longer than the client's time-out: only a client that decides
    // without waiting for the rest of the body gets the expected outcome.
    constexpr int stall = 60'000;
    const QByteArray exact = padded(manifest(), 65'536);

    QTest::newRow("200 valid") << FakeDudidirService::json(200, manifest()) << Outcome::release << "";
    QTest::newRow("200 upper-case sha256")
        << FakeDudidirService::json(200, with(manifest(), "sha256", digest.toUpper())) << Outcome::invalid
        << incompatible;
    // Lower-casing changes only the file name, since the rest of the address has no capitals.
    QTest::newRow("200 url differing in case")
        << FakeDudidirService::json(200, with(manifest(), "url", manifest()["url"].toString().toLower()))
        << Outcome::invalid << incompatible;
    QTest::newRow("200 notes of 4001 characters")
        << FakeDudidirService::json(200, with(manifest(), "notes", QString(4001, 'n'))) << Outcome::invalid
        << incompatible;
    // QJsonValue() is null and not Undefined, so with() keeps the key and the feed carries null
    // for the notes.
    QTest::newRow("200 missing notes")
        << FakeDudidirService::json(200, with(manifest(), "notes", QJsonValue())) << Outcome::decoding << "";
    QTest::newRow("200 empty body") << FakeDudidirService::raw(200, "", "application/json")
                                    << Outcome::decoding << "";

    // A 404 means that nothing is published for this target, which is an ordinary answer and not
    // an error.
    QTest::newRow("404") << FakeDudidirService::json(404, QJsonObject{{"message", "Not found"}})
                         << Outcome::none << "";
    QTest::newRow("404 with an endless body") << [] {
        // The two pieces are 60 seconds apart and checkOutcomes gives the client 10 seconds, so
        // the status alone has to settle the outcome.
        Reply reply = chunked({"{", "}"}, stall);
        reply.status = 404;
        return reply;
    }() << Outcome::none << "";
    // The body is a valid manifest, so accepting it in spite of the status would show up as a
    // release.
    QTest::newRow("500") << FakeDudidirService::json(500, manifest()) << Outcome::invalid << tryAgain;
    QTest::newRow("304") << FakeDudidirService::raw(304, "", "") << Outcome::invalid << tryAgain;
    // checkOutcomes serves a valid manifest at the new address, so following the redirect would
    // wrongly end in a release.
    QTest::newRow("302") << FakeDudidirService::redirect(302, "/moved/latest.json") << Outcome::invalid
                         << tryAgain;
    // Even a successful status other than 200 is refused, whatever the body holds.
    QTest::newRow("201") << FakeDudidirService::json(201, manifest()) << Outcome::invalid << tryAgain;

    QTest::newRow("declared 65,537") << FakeDudidirService::raw(200, QByteArray(65'537, ' '),
                                                                "application/json")
                                     << Outcome::invalid << tryAgain;
    QTest::newRow("declared 65,537, body held back") << [&] {
        Reply reply = chunked({"{", QByteArray(65'536, ' ')}, stall);
        // The declared length is true: 1 + 65,536 = 65,537 bytes. The header has to be enough for
        // the refusal, as the rest of the body comes after the time-out.
        reply.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("65537")));
        return reply;
    }() << Outcome::invalid << tryAgain;
    QTest::newRow("declared exactly 65,536")
        << FakeDudidirService::raw(200, exact, "application/json") << Outcome::release << "";

    // The limit applies to the sum of the pieces. Here seven of them add up to exactly the allowed
    // size.
    QTest::newRow("chunked exactly 65,536") << chunked(pieces(exact, 10'000)) << Outcome::release << "";
    QTest::newRow("chunked 65,537") << chunked(pieces(padded(manifest(), 65'537), 10'000)) << Outcome::invalid
                                    << tooLarge;
    // The first piece alone is one byte over the limit, so the client has to stop there and not
    // wait for the last byte.
    QTest::newRow("chunked past the limit, rest held back")
        << chunked({QByteArray(65'537, ' '), QByteArray(1, ' ')}, stall) << Outcome::invalid << tooLarge;
}

void UpdateFeedTest::checkOutcomes() {
    QFETCH(Reply, reply);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);

    m_service->on("GET", feedPath, reply);
    m_service->on("GET", "/moved/latest.json", FakeDudidirService::json(200, manifest()));
    // Ten seconds leave ample time for the replies that do not stall and are still far below the
    // 60 seconds of those that do.
    const NativeUpdateClient client(loopback(), std::chrono::seconds(10));

    // Stays as it is only when the check returns a release; the other ways out overwrite it.
    Outcome actual = Outcome::release;
    QString sentence;
    try {
        const std::optional<NativeRelease> release = runTask(client.check("linux", "x64"));
        if (release)
            QCOMPARE(*release, expectedRelease());
        else
            actual = Outcome::none;
    } catch (const DudidirError &error) {
        actual = Outcome::invalid;
        sentence = error.errorDescription();
    } catch (const JsonError &) {
        actual = Outcome::decoding;
    } catch (const NetworkError &error) {
        // No row expects this outcome, so a time-out or a lost connection shows as a mismatch
        // together with its own text.
        actual = Outcome::network;
        sentence = QString::fromUtf8(error.what());
    }
    // A failing QCOMPARE ends the test function, so with the sentence compared first the report
    // shows what the error said.
    QCOMPARE(sentence, message);
    QCOMPARE(actual, outcome);
    // One request only: a redirect is never followed, nothing is retried.
    QCOMPARE(m_service->requests().size(), 1);
}

void UpdateFeedTest::slowRepliesTimeOut_data() {
    QTest::addColumn<Reply>("reply");
    Reply stalled = FakeDudidirService::json(200, manifest());
    // The whole reply is held back for 30 seconds against a limit of 0.4 seconds.
    stalled.delayMs = 30'000;
    QTest::newRow("stalled") << stalled;
    // Never quiet for long, but the whole feed takes more than ten times the check's limit: the check ends at
    // its limit, not when the feed is complete.
    QTest::newRow("trickling") << chunked(pieces(bytes(manifest()), 8), 100);
}

void UpdateFeedTest::slowRepliesTimeOut() {
    QFETCH(Reply, reply);
    m_service->on("GET", feedPath, reply);
    // The trickling reply brings a piece every 100 ms, which would keep restarting a 400 ms timer
    // for silence. Only a limit on the check as a whole ends it in time.
    const NativeUpdateClient client(loopback(), std::chrono::milliseconds(400));

    try {
        runTask(client.check("linux", "x64"));
        // Reached when the check returns normally, with a release or without one.
        QFAIL("The check should have timed out.");
    } catch (const NetworkError &error) {
        QCOMPARE(error.kind(), NetworkError::Kind::timeout);
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("The update check timed out."));
    }
}

void UpdateFeedTest::checkWithItsOwnNetwork() {
    // Each check runs on a transport of its own, shared with nothing and gone when the check ends.
    m_service->on("GET", feedPath, FakeDudidirService::json(200, manifest()));
    // Declared before the client, whose factory holds a reference to this list. A QPointer does
    // not keep its object alive and becomes null when the object is destroyed.
    QList<QPointer<HttpTransport>> made;
    const NativeUpdateClient client([this, &made] {
        std::unique_ptr<HttpTransport> transport = loopback()();
        made.append(transport.get());
        return transport;
    });
    QVERIFY(runTask(client.check("linux", "x64")));
    QVERIFY(runTask(client.check("linux", "x64")));
    QCOMPARE(made.size(), 2);
    // Both pointers are null only if each transport was destroyed with its check and not kept by
    // the client, which still exists here.
    QVERIFY(!made.at(0) && !made.at(1));
    QCOMPARE(m_service->requests().size(), 2);
}

void UpdateFeedTest::feedAddress_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("architecture");
    QTest::addColumn<QString>("expected"); // empty: no address, and check refuses without a request

    QTest::newRow("linux x64")
        << "linux"
        << "x64"
        << "https://downloads.orvanel.example/dudidir/native/production/linux-x64/latest.json";
    QTest::newRow("macos arm64")
        << "macos"
        << "arm64"
        << "https://downloads.orvanel.example/dudidir/native/production/macos-arm64/latest.json";
    // Put into the address unchecked, this platform would lead to another folder, so a name like
    // this gets no address at all.
    QTest::newRow("path in the platform") << "linux/../../x"
                                          << "x64"
                                          << "";
    QTest::newRow("query in the architecture") << "linux"
                                               << "x64?a=1"
                                               << "";
    QTest::newRow("empty architecture") << "linux"
                                        << ""
                                        << "";
}

void UpdateFeedTest::feedAddress() {
    QFETCH(QString, platform);
    QFETCH(QString, architecture);
    QFETCH(QString, expected);

    QCOMPARE(NativeUpdateClient::feed(platform, architecture).toString(), expected);
    // An empty address has to stop the check before a transport is asked for anything, hence no
    // entry in the list of addresses.
    if (expected.isEmpty()) {
        const NativeUpdateClient client(loopback());
        QCOMPARE(invalidMessage([&] { runTask(client.check(platform, architecture)); }), incompatible);
        QVERIFY(m_urls.isEmpty());
    }
}

void UpdateFeedTest::installedTarget() {
    // Holds only when the tests are built for Linux. On processors other than the two below the
    // architecture is not checked.
    QCOMPARE(NativeUpdateClient::installedPlatform(), "linux");
#if defined(Q_PROCESSOR_X86_64)
    QCOMPARE(NativeUpdateClient::installedArchitecture(), "x64");
#elif defined(Q_PROCESSOR_ARM_64)
    QCOMPARE(NativeUpdateClient::installedArchitecture(), "arm64");
#endif
}

QTEST_GUILESS_MAIN(UpdateFeedTest)
#include "tst_update_feed.moc"
