#include "Clock.h"
#include "HeldCopy.h"
#include "MediaFixtures.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "Text.h"
#include "WorkspaceFixture.h"
#include "shell/AccessLoop.h"
#include "shell/DudidirApp.h"
#include "shell/QuitSignals.h"
#include "shell/SingleInstance.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <memory>
#include <tuple>

using WorkspaceFixture::FixedClock;

namespace {

constexpr double now = WorkspaceFixture::now;
const QString expiredText =
    "Connect and sign in again to unlock this workspace. Your saved work is still on this device.";

// Opens when the test says so.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// A camera in the middle of a take. Stopping ends the take once the test opens the gate; the finished file
// then goes to the store's capture bookkeeping, and the camera waits for it before shutting down, as the
// application's camera does.
class RecordingCamera : public CaptureCamera {
public:
    void stop() override { calls.append("stop"); }
    void shutdown() override { calls.append("shutdown"); }
    QCoro::Task<> stopAndSave() override {
        calls.append("stopAndSave");
        co_await qCoro(&handOver, &Gate::opened);
        calls.append("handed over");
        if (store) {
            auto finishing = store->finishCapture(take, path, false);
            co_await finishing;
        }
        shutdown();
    }

    QStringList calls;
    Gate handOver;
    // The take being recorded and its file, once a test has begun one.
    CaptureBookkeeping *store = nullptr;
    Take take;
    QString path;
};

// `revoked`: -1 leaves the flag out, 0 and 1 set it false or true.
Workspace workspaceAt(double verifiedAt, double lastOpenedAt, int revoked = -1, bool rehearsal = false) {
    Workspace workspace = WorkspaceFixture::workspace();
    workspace.verifiedAt = verifiedAt;
    workspace.lastOpenedAt = lastOpenedAt;
    if (revoked >= 0)
        workspace.accessRevoked = revoked == 1;
    workspace.rehearsal = rehearsal;
    return workspace;
}

QString leftover(const DudidirStore &store) {
    if (!store.vault())
        qFatal("the store has no open vault");
    const QString path = store.vault()->root() + "/playback-take.mov";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("plain") != 5)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A live-room tick that only counts its runs.
AccessLoop::Tick counting(int &ticks) {
    return [&ticks]() -> QCoro::Task<> {
        ++ticks;
        co_return;
    };
}

// The application around a store that reopened a signed-in workspace, with a camera in the middle of a take
// and a decrypted playback copy in the vault folder.
struct SignedInApp {
    FixedClock clock{now};
    StoreHarness harness;
    RecordingCamera *camera = nullptr;
    DudidirStore &store = start();
    QString copy = leftover(store);
    DudidirApp app{store};

    DudidirStore &start() {
        harness.saveSignedIn(WorkspaceFixture::workspace());
        auto owned = std::make_unique<RecordingCamera>();
        camera = owned.get();
        DudidirStore::Dependencies dependencies;
        dependencies.camera = std::move(owned);
        dependencies.freeSpace = [](const QString &) { return std::optional<qint64>(qint64(64) << 30); };
        return harness.start(std::move(dependencies));
    }
};

} // namespace

// The application's life: the access and room loop, and quitting, also in the middle of a take.
class TstAppLifecycle : public QObject {
    Q_OBJECT

private slots:
    void locks_data() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<double>("verifiedAt");
        QTest::addColumn<double>("lastOpenedAt");
        QTest::addColumn<int>("revoked");
        QTest::addColumn<bool>("rehearsal");
        QTest::addColumn<double>("clock");
        QTest::addColumn<bool>("locks");

        QTest::newRow("fresh") << now << now << -1 << false << now << false;
        QTest::newRow("verified 72 hours ago") << now - 259200 << now << -1 << false << now << false;
        QTest::newRow("a second later") << now - 259201 << now << -1 << false << now << true;
        QTest::newRow("clock 120 s before the opening") << now << now + 120 << -1 << false << now << false;
        QTest::newRow("clock 121 s before the opening") << now << now + 121 << -1 << false << now << true;
        QTest::newRow("clock 120 s before the verification")
            << now + 120 << now << -1 << false << now << false;
        QTest::newRow("clock 121 s before the verification")
            << now + 121 << now << -1 << false << now << true;
        QTest::newRow("revoked") << now << now << 1 << false << now << true;
        QTest::newRow("not revoked") << now << now << 0 << false << now << false;
        QTest::newRow("old rehearsal") << now - 10'000'000 << now - 10'000'000 << -1 << true << now << false;
        QTest::newRow("revoked rehearsal") << now << now << 1 << true << now << false;
        QTest::newRow("verification not a number") << nan << now << -1 << false << now << false;
        QTest::newRow("opening not a number") << now << nan << -1 << false << now << false;
        QTest::newRow("clock not a number") << now << now << -1 << false << nan << false;
    }

    void locks() {
        QFETCH(double, verifiedAt);
        QFETCH(double, lastOpenedAt);
        QFETCH(int, revoked);
        QFETCH(bool, rehearsal);
        QFETCH(double, clock);
        QFETCH(bool, locks);
        QCOMPARE(AccessLoop::locks(workspaceAt(verifiedAt, lastOpenedAt, revoked, rehearsal), clock), locks);
    }

    // A workspace whose access ran out is locked once, with the expired sentence; the tick runs every pass.
    void passLocksOnceAndTicks() {
        FixedClock opened(now);
        StoreHarness harness;
        harness.saveSignedIn(workspaceAt(now, now));
        DudidirStore &store = harness.start();
        QVERIFY(store.hasWorkspace());

        int ticks = 0;
        AccessLoop loop(store, counting(ticks));
        runTask(loop.pass());
        QVERIFY(store.hasWorkspace());
        QCOMPARE(ticks, 1);

        FixedClock later(now + 259201);
        runTask(loop.pass());
        QVERIFY(!store.hasWorkspace());
        QCOMPARE(store.error(), std::optional<QString>(expiredText));
        QCOMPARE(harness.saved()->accessRevoked, std::optional<bool>(true));
        QCOMPARE(ticks, 2);

        store.setError(std::nullopt);
        runTask(loop.pass());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(ticks, 3);
    }

    void rehearsalStaysOpen() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        Workspace rehearsal = Workspace::rehearsalDay();
        rehearsal.verifiedAt = now - 10'000'000;
        store.setWorkspace(rehearsal);
        int ticks = 0;
        AccessLoop loop(store, counting(ticks));
        FixedClock clock(now);
        runTask(loop.pass());
        QVERIFY(store.hasWorkspace());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(ticks, 1);
    }

    // The application's loop runs the store's live-room tick: on a prepared day it reads the room's
    // attendance from the service.
    void applicationLoopTicksTheRoom() {
        const FixedClock clock(now);
        StoreHarness harness;
        const QString attendance = "/api/session-sheets/attendance/" + WorkspaceFixture::date;
        harness.service.on("GET", attendance,
                           FakeDudidirService::json(200, QJsonObject{{"auditions", QJsonArray{}}}));
        DudidirStore &store = harness.startSignedIn();
        harness.settle();
        DudidirApp app(store);
        runTask(app.loop().pass());
        QCOMPARE(harness.service.requests("GET", attendance).size(), 1);
        QCOMPARE(store.roomConnection(), "Live attendance · refreshes every 5 seconds");
    }

    // Passes follow each other an interval after the previous tick returned, never overlapping; a stop
    // while the loop waits runs that pass at once and ends the loop.
    void passesInTurn() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        int running = 0;
        int most = 0;
        AccessLoop loop(
            store,
            [&]() -> QCoro::Task<> {
                most = std::max(most, ++running);
                // QCoro's own sleep: a queued connection to QTimer::timeout would hand its private
                // argument over as a null reference.
                co_await QCoro::sleepFor(std::chrono::milliseconds(30));
                --running;
            },
            std::chrono::milliseconds(1));
        QSignalSpy passed(&loop, &AccessLoop::passed);
        loop.start();
        QVERIFY(loop.isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(passed.size() >= 3, 20000);
        QCOMPARE(most, 1);
        loop.stop();
        QVERIFY(!loop.isRunning());
        QTRY_COMPARE(running, 0); // the pass under way ends

        AccessLoop idle(store, {}, std::chrono::hours(1));
        QSignalSpy idlePasses(&idle, &AccessLoop::passed);
        idle.start();
        idle.stop();
        QTRY_COMPARE(idlePasses.size(), 1);
        QVERIFY(!idle.isRunning());
    }

    // Quitting before the window was ever shown: at once, and nothing is touched.
    void quitBeforeTheWindow() {
        SignedInApp signedIn;
        RecordingCamera &recorder = *signedIn.camera;
        const QString &copy = signedIn.copy;
        DudidirApp &app = signedIn.app;
        QSignalSpy terminating(&app, &DudidirApp::terminating);
        app.quit();
        QCOMPARE(terminating.size(), 1);
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(QFile::exists(copy));
    }

    // Quitting with nothing recorded: a waiting passkey prompt is cancelled, the camera released and the
    // playback copies removed, then the quit goes on at once.
    void quitWhileIdle() {
        SignedInApp signedIn;
        RecordingCamera &recorder = *signedIn.camera;
        DudidirStore &store = signedIn.store;
        const QString &copy = signedIn.copy;
        DudidirApp &app = signedIn.app;
        app.contentShown();
        store.setPasskeyWaiting(true);
        const int epoch = store.api().epoch();
        QSignalSpy terminating(&app, &DudidirApp::terminating);
        app.quit();
        QCOMPARE(terminating.size(), 1);
        QVERIFY(store.passkeyCancelled());
        QCOMPARE(store.api().epoch(), epoch + 1);
        QCOMPARE(recorder.calls, QStringList{"shutdown"});
        QVERIFY(!QFile::exists(copy));
    }

    // Quitting in the middle of a take: the quit waits until the camera has stopped the take and handed the
    // recorded movie over, and the store has finished it (checked, sealed, queued and saved); only then are
    // the playback copies removed and the quit allowed.
    void quitWhileRecording() {
        SignedInApp signedIn;
        RecordingCamera &recorder = *signedIn.camera;
        DudidirStore &store = signedIn.store;
        const QString &copy = signedIn.copy;
        DudidirApp &app = signedIn.app;
        app.contentShown();
        store.setProductionId(WorkspaceFixture::production);
        store.setDate(WorkspaceFixture::date);
        std::tie(recorder.take, recorder.path) =
            store.beginCapture(WorkspaceFixture::personOf(*store.workspace(), "a-room"), false);
        recorder.store = &store;
        QVERIFY(store.isRecording());
        MediaFixtures::Movie recorded;
        recorded.width = 320;
        recorded.height = 240;
        MediaFixtures::write(recorder.path, recorded);

        // What holds at the moment the quit goes on.
        bool finishedFirst = false;
        connect(&app, &DudidirApp::terminating, this, [&] {
            const std::optional<Workspace> saved = StoreHarness::saved();
            finishedFirst = !store.isRecording() && !QFile::exists(copy) && saved &&
                            std::any_of(saved->takes.cbegin(), saved->takes.cend(),
                                        [&](const Take &take) { return take.id == recorder.take.id; });
        });
        QSignalSpy terminating(&app, &DudidirApp::terminating);

        app.quit();
        QVERIFY(app.quitPending());
        QCOMPARE(recorder.calls, QStringList{"stopAndSave"});
        app.quit(); // Ctrl+Q again, or the session ending: the quit already waits
        QCOMPARE(recorder.calls, QStringList{"stopAndSave"});
        QVERIFY(handlePostedEvents());
        QVERIFY(terminating.isEmpty());
        QVERIFY(store.isRecording());
        QVERIFY(QFile::exists(copy));

        emit recorder.handOver.opened();
        QTRY_COMPARE_WITH_TIMEOUT(terminating.size(), 1, 60000);
        QVERIFY(finishedFirst);
        QCOMPARE(recorder.calls, (QStringList{"stopAndSave", "handed over", "shutdown"}));
        QCOMPARE(store.error(), std::nullopt);
        const Workspace saved = *StoreHarness::saved();
        const Take &take = saved.takes.last();
        QCOMPARE(take.id, recorder.take.id);
        QVERIFY(take.duration > 0.5);
        QCOMPARE(saved.operations.last().kind, "take");
        QCOMPARE(saved.operations.last().entityId, take.id);
        QVERIFY(!QFile::exists(recorder.path)); // the plain recording went once the take was saved
    }

    // Quitting while the store finishes a take that no camera records: an import being copied in, or a take
    // that an interruption left being finished at start-up. The camera has nothing to hand over; the quit
    // still waits for the store and goes on only once the take is in the saved workspace.
    void quitWhileTheStoreFinishesATake_data() {
        QTest::addColumn<bool>("import");
        QTest::newRow("an import being copied in") << true;
        QTest::newRow("start-up recovery") << false;
    }

    void quitWhileTheStoreFinishesATake() {
        QFETCH(bool, import);
        const FixedClock clock(now);
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        MediaFixtures::Movie recorded;
        recorded.seconds = 1;
        recorded.width = 320;
        recorded.height = 240;
        const Vault vault = harness.vault();
        const QString id = Text::newUuid();
        const Take left(id, WorkspaceFixture::production, "a-room", "First a-room Last", "Role", 1, 0,
                        "dudidir-" + id + ".mov", id);
        if (!import) {
            vault.saveCaptureReceipt(left);
            MediaFixtures::write(vault.captureURL(left.id), recorded);
        }
        DudidirStore::Dependencies dependencies;
        dependencies.freeSpace = [](const QString &) { return std::optional<qint64>(qint64(64) << 30); };
        DudidirStore &store = harness.start(std::move(dependencies), false);
        DudidirApp app(store);
        app.contentShown();

        // What holds at the moment the quit goes on.
        std::optional<Workspace> savedAtQuit;
        QSignalSpy terminating(&app, &DudidirApp::terminating);
        connect(&app, &DudidirApp::terminating, this, [&] { savedAtQuit = StoreHarness::saved(); });

        QCoro::Task<> importing;
        std::optional<HeldCopy> held;
        if (import) {
            store.restore();
            QVERIFY(handlePostedEvents());
            store.setProductionId(WorkspaceFixture::production);
            store.setDate(WorkspaceFixture::date);
            const QString source = harness.folder.filePath("audition.mov");
            MediaFixtures::write(source, recorded);
            held.emplace(vault.root());
            importing = store.importTake(WorkspaceFixture::personOf(*store.workspace(), "a-room"));
            QVERIFY(store.filePanel()->isOpen());
            store.filePanel()->choose(QUrl::fromLocalFile(source));
            QTRY_VERIFY_WITH_TIMEOUT(held->reached(), 30'000);
            QVERIFY(store.isRecording());
            app.quit();
        } else {
            // The quit comes as soon as the recovery has begun.
            connect(&store, &DudidirStore::isRecordingChanged, this, [&] {
                if (store.isRecording() && !app.quitPending() && terminating.isEmpty())
                    app.quit();
            });
            store.restore();
        }
        QVERIFY(handlePostedEvents());
        QVERIFY(app.quitPending());
        if (held) {
            QVERIFY(terminating.isEmpty());
            held->release();
        }
        QTRY_COMPARE_WITH_TIMEOUT(terminating.size(), 1, 60'000);

        QVERIFY(!store.isRecording());
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(savedAtQuit);
        QCOMPARE(savedAtQuit->takes.size(), 1);
        QCOMPARE(savedAtQuit->takes.first().recovered, !import);
        if (!import)
            QCOMPARE(savedAtQuit->takes.first().id, left.id);
        QVERIFY(vault.captureReceipts().isEmpty());
        if (import)
            runTask(std::move(importing));
    }

    // Closing the window: the loop ends, the passkey prompt and the reader's window go, then the quit.
    void closingTheWindow() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        DudidirApp app(store);
        app.contentShown();
        QVERIFY(app.loop().isRunning());
        store.setPasskeyWaiting(true);
        QSignalSpy terminating(&app, &DudidirApp::terminating);
        app.windowClosed();
        QVERIFY(!app.loop().isRunning());
        QVERIFY(store.passkeyCancelled());
        QVERIFY(!store.readerWindow());
        QCOMPARE(terminating.size(), 1);
    }

    // The application's icon is the one in the resources, read when a window first shows it.
    void applicationIcon() {
        DudidirAppDelegate::didFinishLaunching();
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(256, 256)});
        QVERIFY(!icon.pixmap(64).isNull());
    }

    // A request to end the process reaches the main thread as a signal, not as the end of the process.
    void endRequests_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void endRequests() {
        QFETCH(int, signal);
        QuitSignals requests;
        QSignalSpy received(&requests, &QuitSignals::received);
        std::raise(signal);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), signal);
    }

    // One program per person's data: a later start is told no and knocks on the first, which is asked for
    // its window; once the first is gone, even without its socket's clean-up, the next start holds it.
    void aLaterStartHandsOverToTheFirst() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString key = folder.filePath(QStringLiteral("voridez"));
        auto first = std::make_unique<SingleInstance>(key, nullptr);
        QSignalSpy asked(first.get(), &SingleInstance::activationRequested);
        QVERIFY(first->claim());

        // The later start waits for the first's answer, which comes from this thread's event loop: it runs
        // on a thread of its own.
        bool laterHolds = true;
        std::unique_ptr<QThread> later(
            QThread::create([&] { laterHolds = SingleInstance(key, nullptr).claim(); }));
        later->start();
        QTRY_VERIFY(later->isFinished());
        QVERIFY(!laterHolds);
        QTRY_COMPARE(asked.size(), 1);

        // Another data folder is another program's.
        QVERIFY(SingleInstance(folder.filePath(QStringLiteral("other")), nullptr).claim());

        // The first ends as a crash would leave it: its socket is still there.
        first.reset();
        QVERIFY(QFile(key + ".socket").open(QIODevice::WriteOnly));
        SingleInstance next(key, nullptr);
        QVERIFY(next.claim());
    }
};

QTEST_MAIN(TstAppLifecycle)
#include "tst_app_lifecycle.moc"
