/*
 * Drives UpdatesCheck against a fake service inside the test process and reads back what a user
 * would see: the status line, the button title, the notes and whether a release is on offer. A
 * reply is registered for the feed's path, a check is run, and its outcome is compared with the
 * installed version and build given to the constructor. The transport and the opener are set
 * through static functions, so they outlast a single UpdatesCheck; they are put in place before
 * each test and cleared after it. Opening a download just records its address.
 */
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"
#include "NativeUpdateClient.h"
#include "TestSupport.h"
#include "shell/UpdatesCheck.h"

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Reply = FakeDudidirService::Reply;

namespace {

// Three different failures share this text: an installed version that cannot be compared, a 500
// answer and a body that is no manifest. A 404 has a text of its own.
const QString couldNotCheck = "Could not check for updates. Check your connection and try again. Your "
                              "installed app and saved work are unchanged.";

// Built from the same two functions as the manifest, so the tests hold on whichever architecture
// they run. Replies are registered and requests counted under this one path.
QString feedPath() {
    return "/dudidir/native/production/" + NativeUpdateClient::installedPlatform() + '-' +
           NativeUpdateClient::installedArchitecture() + "/latest.json";
}

// A valid manifest of this platform and architecture.
Reply manifest(const QString &version, qint64 build, const QString &notes = "Faster check-in.") {
    const QString target =
        NativeUpdateClient::installedPlatform() + '-' + NativeUpdateClient::installedArchitecture();
    // The address repeats the version, build and target of the other fields, so the manifest
    // agrees with itself: 1.4.0 and 120 give a file name starting ORV-Voridez-1.4.0-build120. The
    // hash has the 64 hex digits of a SHA-256.
    return FakeDudidirService::json(
        200, QJsonObject{
                 {"schema", 1},
                 {"product", "orv-casting-native"},
                 {"channel", "production"},
                 {"platform", NativeUpdateClient::installedPlatform()},
                 {"architecture", NativeUpdateClient::installedArchitecture()},
                 {"version", version},
                 {"build", build},
                 {"url", "https://downloads.orvanel.example/dudidir/native/production/" + target +
                             "/ORV-Voridez-" + version + "-build" + QString::number(build) + '-' + target +
                             ".tar.gz"},
                 {"sha256", QString(64, 'a')},
                 {"size", 48'000'000},
                 {"notes", notes},
             });
}

} // namespace

// QTest::addColumn and QFETCH carry a Reply in a QVariant, which needs this. The macro specialises
// a template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Reply)

// The updates sheet's check: what the user reads after each answer of the feed, and the download.
class TstAppUpdates : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeDudidirService> m_service;
    QList<QUrl> m_opened;
    // Read by the opener at each call, so a test can turn it off halfway without installing the
    // opener again.
    bool m_openSucceeds = true;

private slots:
    void init() {
        // A new service for each row starts without replies or counted requests, which outcomes()
        // needs to expect exactly one.
        m_service = std::make_unique<FakeDudidirService>();
        UpdatesCheck::useTransport(LoopbackTransport::maker(*m_service));
        m_opened.clear();
        m_openSucceeds = true;
        UpdatesCheck::useOpener([this](const QUrl &url) {
            m_opened.append(url);
            return m_openSucceeds;
        });
    }

    void cleanup() {
        // The transport was made from the service, so it is replaced before the service is
        // destroyed.
        UpdatesCheck::useTransport({});
        UpdatesCheck::useOpener({});
        m_service.reset();
    }

    void buildNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("build");
        QTest::newRow("plain") << "120" << qint64(120);
        QTest::newRow("leading zeros") << "0042" << qint64(42);
        QTest::newRow("plus") << "+5" << qint64(5);
        QTest::newRow("minus") << "-3" << qint64(-3);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        // One above the largest qint64 gives 0; it is neither held at the limit nor wrapped round
        // to a negative number.
        QTest::newRow("overflow") << "9223372036854775808" << qint64(0);
        QTest::newRow("far overflow") << "99999999999999999999999" << qint64(0);
        QTest::newRow("letter") << "12a" << qint64(0);
        QTest::newRow("sign only") << "+" << qint64(0);
        QTest::newRow("space") << " 1" << qint64(0);
        // Arabic-Indic one and two are digits in Unicode, yet the expected build is 0 and not 12.
        QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("none") << QString() << qint64(0);
    }

    void buildNumber() {
        QFETCH(QString, text);
        QFETCH(qint64, build);
        QCOMPARE(UpdatesCheck::buildNumber(text), build);
    }

    void installedLine() {
        const QString architecture = NativeUpdateClient::installedArchitecture();
        QCOMPARE(UpdatesCheck(QString(), QString()).installedLine(),
                 "Installed 0.1.0 · build 0 · Linux " + architecture + " · ORV");
        // The build is shown as a number, so "0042" reads 42.
        QCOMPARE(UpdatesCheck("1.2.3", "0042").installedLine(),
                 "Installed 1.2.3 · build 42 · Linux " + architecture + " · ORV");
        const UpdatesCheck fresh;
        QCOMPARE(fresh.status(), "Check for the latest version of ORV Voridez.");
        QCOMPARE(fresh.checkTitle(), "Check again");
        QVERIFY(!fresh.checking());
    }

    void outcomes_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("offered");

        // The installed build 500 is far above 120, so the offer shows that the version is
        // compared first and the build matters only between equal versions.
        QTest::newRow("newer version")
            << "1.3.9"
            << "500" << manifest("1.4.0", 120) << "Version 1.4.0 · build 120 is available." << true;
        QTest::newRow("same version, higher build")
            << "1.4.0"
            << "119" << manifest("1.4.0", 120) << "Version 1.4.0 · build 120 is available." << true;
        // Compared as text, "1.10.0" would sort before "1.9.0". The builds are equal here, so the
        // version alone has to bring the offer.
        QTest::newRow("numbers compare as numbers")
            << "1.9.0"
            << "1" << manifest("1.10.0", 1) << "Version 1.10.0 · build 1 is available." << true;
        QTest::newRow("up to date") << "1.4.0"
                                    << "120" << manifest("1.4.0", 120) << "ORV Voridez is up to date."
                                    << false;
        QTest::newRow("installed is newer")
            << "1.4.0"
            << "121" << manifest("1.4.0", 120)
            << "Your version of ORV Voridez is newer than the latest published update." << false;
        // The manifest is a good one; the installed "1.0" lacks its third number, so nothing can
        // be compared and the check counts as failed.
        QTest::newRow("installed version of two numbers")
            << "1.0"
            << "1" << manifest("1.4.0", 120) << couldNotCheck << false;
        QTest::newRow("no release for this platform")
            << "1.0.0"
            << "1" << FakeDudidirService::json(404, QJsonObject{{"message", "Not found"}})
            << "No Linux update is available for this version yet. We cannot confirm whether your version is "
               "the "
               "latest."
            << false;
        QTest::newRow("service error")
            << "1.0.0"
            << "1" << FakeDudidirService::json(500, QJsonObject{}) << couldNotCheck << false;
        QTest::newRow("not a manifest")
            << "1.0.0"
            << "1" << FakeDudidirService::raw(200, "<html>", "text/html") << couldNotCheck << false;
    }

    void outcomes() {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(Reply, reply);
        QFETCH(QString, status);
        QFETCH(bool, offered);

        m_service->on("GET", feedPath(), reply);
        UpdatesCheck check(version, build);
        runTask(check.check());
        QCOMPARE(check.status(), status);
        QCOMPARE(check.hasRelease(), offered);
        // The manifest of the up-to-date rows carries notes as well, but they are shown only
        // together with an offer.
        QCOMPARE(check.notes(), offered ? QString("Faster check-in.") : QString());
        QVERIFY(!check.checking());
        QCOMPARE(check.checkTitle(), "Check again");
        // Exactly one request in each row, so an error answer is not followed by a second try.
        QCOMPARE(m_service->requests("GET", feedPath()).size(), 1);
    }

    // One check at a time; "Check again" drops the release on offer at once, and the answer comes back.
    void oneCheckAtATime() {
        m_service->on("GET", feedPath(), manifest("1.4.0", 120));
        UpdatesCheck check("1.3.0", "1");
        runTask(check.check());
        QVERIFY(check.hasRelease());

        Reply slow = manifest("1.4.0", 120);
        // The delay keeps the second check waiting while the state in between is looked at.
        slow.delayMs = 300;
        m_service->on("GET", feedPath(), slow);
        check.start();
        QVERIFY(check.checking());
        QVERIFY(!check.hasRelease());
        QCOMPARE(check.status(), "Checking with ORV…");
        QCOMPARE(check.checkTitle(), "Checking…");
        // Made after start(), so it misses that call's own signals and counts just what the
        // refused check emits.
        QSignalSpy changed(&check, &UpdatesCheck::changed);
        runTask(check.check()); // returns at once: a check runs
        QCOMPARE(changed.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!check.checking(), 20000);
        QVERIFY(check.hasRelease());
        // The first check and the slow one; the refused call sent no request.
        QCOMPARE(m_service->requests("GET", feedPath()).size(), 2);
    }

    // A sheet closed while its check waits: the late answer changes nothing and nothing crashes.
    void closedWhileChecking() {
        Reply slow = manifest("1.4.0", 120);
        slow.delayMs = 200;
        m_service->on("GET", feedPath(), slow);
        auto *check = new UpdatesCheck("1.3.0", "1");
        check->start();
        QVERIFY(check->checking());
        delete check;
        // The request may arrive after the deletion. Waiting for it first matters, because nothing
        // is in flight before it arrives either, and the next wait would pass too early.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->requests("GET", feedPath()).size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_service->inFlight(), 0, 20000);
        // Lets the answer reach the client, which has no sheet to report to any more.
        QTest::qWait(100);
    }

    void download() {
        m_service->on("GET", feedPath(), manifest("1.4.0", 120));
        UpdatesCheck check("1.3.0", "1");
        check.download(false, false, false); // nothing on offer yet
        QVERIFY(m_opened.isEmpty());
        runTask(check.check());

        // Each of the three flags blocks the download alone. download() is called although
        // canDownload() said no, so it has to keep the rule itself.
        for (const auto &[recording, busy, syncing] :
             {std::tuple{true, false, false}, std::tuple{false, true, false},
              std::tuple{false, false, true}}) {
            QVERIFY(!check.canDownload(recording, busy, syncing));
            check.download(recording, busy, syncing);
        }
        QVERIFY(m_opened.isEmpty());

        QVERIFY(check.canDownload(false, false, false));
        check.download(false, false, false);
        // Five calls so far and one address: the call before the check and the three blocked ones
        // opened nothing.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(check.release()->url)});
        QCOMPARE(check.status(), "Version 1.4.0 · build 120 is available.");

        m_openSucceeds = false;
        check.download(false, false, false);
        QCOMPARE(check.status(), "The download could not be opened. Try again.");
        // A failed opening changes the status but keeps the release, so the user can try again.
        QVERIFY(check.hasRelease());
    }
};

QTEST_MAIN(TstAppUpdates)
#include "tst_app_updates.moc"
