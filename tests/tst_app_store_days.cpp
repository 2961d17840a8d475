/*
 * Drives a real store against a scripted HTTP service and a saved workspace, checking how session
 * days are chosen, listed and prepared for offline use. A test usually saves a workspace, starts
 * the store through signedIn, registers replies, runs a store task and then compares three places:
 * the workspace in memory, the file in the vault, and the service's request log. serveDay supplies
 * the roster, auditions, movies and PDF that a preparation fetches. Clock and free disk space are
 * replaced by fixed sources, so dates, access checks and saves don't depend on the machine.
 * Replies must be registered before the event loop runs, because the tasks read them from there.
 */
#include "Clock.h"
#include "DiskSpace.h"
#include "MediaFixtures.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using Reply = FakeDudidirService::Reply;
using WorkspaceFixture::FixedClock;

namespace {

const QString production = WorkspaceFixture::production;
const QString date = WorkspaceFixture::date;
const QString datesPath = QStringLiteral("/api/session-sheets/dates");

// Both arguments are raw JSON values so that tests can send wrong types, such as a number for the
// date. An omitted count leaves the key out altogether, which differs from sending null.
QJsonObject dateEntry(const QJsonValue &date, const QJsonValue &count = QJsonValue::Undefined) {
    QJsonObject entry{{"date", date}};
    if (!count.isUndefined())
        entry.insert("auditionCount", count);
    return entry;
}

// Flattens each day to one string, so a failed list comparison prints readable text. A day of p-1
// on 2025-03-04 with an expected count of 9 and no roster gives "p-1 2025-03-04 9/0".
QStringList dayKeys(const Workspace &workspace) {
    QStringList keys;
    for (const SessionDay &day : workspace.days)
        keys.append(day.productionId + QLatin1Char(' ') + day.date + QLatin1Char(' ') +
                    QString::number(day.expectedCount) + QLatin1Char('/') +
                    QString::number(day.people.size()));
    return keys;
}

// The media folders in a vault.
QStringList media(const Vault &vault) {
    return QDir(vault.root()).entryList({QStringLiteral("take-*")}, QDir::Dirs);
}

} // namespace

// Test slots share the movie and PDF bytes below but build their own harness and store, so no
// saved workspace or request log carries over from one test to the next.
class TstAppStoreDays : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    // Filled once in initTestCase and served for every recording, so recordings differ by id and
    // URL but not by content.
    QByteArray m_movie;
    QByteArray m_pdf;

    // A signed-in store on the fixture's workspace; the service renews its session on the first request.
    DudidirStore &signedIn(StoreHarness &harness, Workspace workspace = WorkspaceFixture::workspace()) {
        // The workspace has to be in the vault before start(), since the store opens what it finds
        // saved there. The refresh reply is likewise in place before anything can ask for it.
        harness.saveSignedIn(workspace);
        harness.service.on("POST", "/api/auth/refresh",
                           FakeDudidirService::json(200, QJsonObject{{"token", "t"}, {"refreshToken", "r"}}));
        DudidirStore &store = harness.start();
        // QVERIFY expands to a bare return, which can't compile in a function returning a
        // reference, so a failed start aborts the whole run instead.
        if (!store.workspace())
            qFatal("the workspace did not open");
        store.setProductionId(production);
        store.setDate(date);
        return store;
    }

    // The fixture day as the service prepares it: `people` auditions; the first with `recordings` earlier
    // recordings, the second with PDF sides at `sides`.
    void serveDay(StoreHarness &harness, int people, int recordings,
                  const QString &sides = QStringLiteral("/api/files/sides.pdf")) {
        // Builds the roster and the audition details in one loop so their ids agree. Calling this
        // again for the same day registers new replies for the same routes, which
        // replacedSidesAreRemovedOnceTheirDayIsSaved relies on.
        QJsonArray roster;
        for (int i = 1; i <= people; ++i) {
            // Pads to two digits: 1 becomes "A01" and 12 becomes "A12". The id doubles as the last
            // name, which is why notices read "Talent A01".
            const QString id = QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
            roster.append(QJsonObject{{"id", id},
                                      {"status", "SCHEDULED"},
                                      {"role", "Lead"},
                                      {"talent", QJsonObject{{"firstName", "Talent"}, {"lastName", id}}}});
            QJsonObject audition{{"id", id}};
            // With zero recordings the submissions key is left out entirely, rather than sent as
            // an empty list.
            if (i == 1 && recordings > 0) {
                QJsonArray videos;
                for (int v = 1; v <= recordings; ++v)
                    videos.append(QJsonObject{{"id", QStringLiteral("V%1").arg(v)},
                                              {"url", QStringLiteral("/api/files/v%1.mp4").arg(v)}});
                audition.insert("selfTapeSubmissions",
                                QJsonArray{QJsonObject{{"id", "S1"},
                                                       {"takeNumber", 1},
                                                       {"duration", 1},
                                                       {"submittedAt", "2026-02-01T09:00:00Z"},
                                                       {"videos", videos}}});
            }
            // Sides hang on the second audition, so a test that needs the PDF must ask for at
            // least two people.
            if (i == 2)
                audition.insert("selfTapeRequirements",
                                QJsonArray{QJsonObject{{"title", "Scene 1"}, {"sidesUrl", sides}}});
            harness.service.on("GET", "/api/auditions/" + id, FakeDudidirService::json(200, audition));
        }
        harness.service.on("GET", "/api/session-sheets/by-date/" + date,
                           FakeDudidirService::json(200, QJsonObject{{"auditions", roster}}));
        // These paths must match the video URLs put into the first audition above, V1 at v1.mp4
        // and so on.
        for (int v = 1; v <= recordings; ++v)
            harness.service.on("GET", QStringLiteral("/api/files/v%1.mp4").arg(v),
                               FakeDudidirService::raw(200, m_movie, "video/mp4"));
        harness.service.on("GET", sides, FakeDudidirService::raw(200, m_pdf, "application/pdf"));
    }

private slots:
    // Qt Test runs this once before the other slots. The movie is kept tiny, 160 by 120 and half a
    // second, because it is downloaded and stored many times over.
    void initTestCase() {
        QVERIFY(m_files.isValid());
        MediaFixtures::Movie small;
        small.width = 160;
        small.height = 120;
        small.seconds = 0.5;
        MediaFixtures::write(m_files.filePath("v.mp4"), small);
        QFile movie(m_files.filePath("v.mp4"));
        QVERIFY(movie.open(QIODevice::ReadOnly));
        m_movie = movie.readAll();
        m_pdf = MediaFixtures::pdf(QStringLiteral("INT. HALL - DAY"));
    }

    void init() {
        // Reports 1 TiB free (2 to the power 40 bytes) for whatever path is asked about, so a
        // nearly full disk on the test machine can't change the outcome.
        DiskSpace::setSource([](const QString &) { return std::optional<qint64>(1LL << 40); });
    }

    // Qt Test calls this after every test and data row, including failed ones, so the replaced
    // source doesn't outlive the test.
    void cleanup() { DiskSpace::setSource({}); }

    void selectingAProductionChoosesItsFirstSavedDate_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("date");
        QTest::newRow("its first stored day, even in the past")
            << WorkspaceFixture::production << "2026-02-02";
        QTest::newRow("without a saved day: today") << "p-other"
                                                    << "2026-03-04";
    }

    // Checks the choice of date, the clearing of selections that belonged to the previous
    // production, and the later request for dates.
    void selectingAProductionChoosesItsFirstSavedDate() {
        QFETCH(QString, chosen);
        // Hides the file-level date within this function. signedIn still uses the file-level one,
        // so the store starts on the fixture's day and not on the expected answer.
        QFETCH(QString, date);
        // Fixed before the store starts, which makes "today" 2026-03-04 for the row without a
        // saved day.
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.days.prepend(SessionDay(production, "2026-02-02", {}, std::nullopt, 0));
        // Ends up at the very front of the list but belongs to another production. Taking the
        // first day without matching its production would give 2026-01-01 and fail the first row.
        workspace.days.prepend(SessionDay(WorkspaceFixture::readOnly, "2026-01-01", {}, std::nullopt, 0));
        workspace.productions.append(Production("p-other", "Other", "Org", true));
        DudidirStore &store = signedIn(harness, workspace);
        harness.service.on("GET", datesPath,
                           FakeDudidirService::json(200, QJsonObject{{"dates", QJsonArray()}}));
        // Gives the screen, selections, comparison and query values of their own, so the checks
        // below can tell a cleared value from one that was never set. The screen is the one
        // expected to survive.
        store.setScreen(Screen::sessions);
        store.setSelectedPersonId(QStringLiteral("a-room"));
        store.setSelectedTakeId(QStringLiteral("t-1"));
        store.setComparison({QStringLiteral("t-1")});
        store.setQuery(QStringLiteral("Ada"));

        store.selectProduction(chosen);
        QCOMPARE(store.productionId(), chosen);
        QCOMPARE(store.date(), date);
        QCOMPARE(store.selectedPersonId(), std::nullopt);
        QCOMPARE(store.selectedTakeId(), std::nullopt);
        QVERIFY(store.comparison().isEmpty());
        QCOMPARE(store.query(), QString());
        QCOMPARE(store.screen(), Screen::sessions);
        // The dates load afterwards, for the production chosen.
        QVERIFY(harness.service.requests("GET", datesPath).isEmpty());
        // Nothing was logged a moment ago because the event loop had not run since
        // selectProduction. Waiting here runs it, and the deferred request goes out exactly once.
        QTRY_COMPARE(harness.service.requests("GET", datesPath).size(), 1);
        QCOMPARE(harness.service.requests("GET", datesPath).first().header("x-production-id"),
                 chosen.toUtf8());
    }

    // The refusal must be complete: production, date and selected person all stay, and an error
    // says why.
    void noProductionChangeWhileRecording() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        store.setSelectedPersonId(QStringLiteral("a-room"));
        store.setIsRecording(true);
        store.selectProduction(WorkspaceFixture::readOnly);
        QCOMPARE(store.error(), QStringLiteral("Finish recording before changing production."));
        QCOMPARE(store.productionId(), production);
        QCOMPARE(store.date(), date);
        QCOMPARE(store.selectedPersonId(), QStringLiteral("a-room"));
        // Runs whatever was queued, so a deferred date load would have its chance to start.
        // Without this, the empty log below would prove little.
        QVERIFY(handlePostedEvents());
        QVERIFY(harness.service.requests("GET", datesPath).isEmpty());
    }

    // The reply mixes good entries with near misses. 2025-03-04 is added with 9, and its repeat
    // with 5 is ignored. The already saved date doesn't take the count 40. "7" and 12.5 are not
    // whole JSON numbers, so those days are added with 0. The unpadded, empty, numeric and
    // full-width dates are dropped, as is the one ending in a newline, which a pattern closed with
    // $ alone would let through.
    void loadingDatesAddsOnlyNewWellFormedDays() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        const Workspace before = *store.workspace();
        harness.service.on(
            "GET", datesPath,
            FakeDudidirService::json(
                200, QJsonObject{
                         {"dates", QJsonArray{dateEntry("2025-03-04", 9), dateEntry("2025-3-4", 4),
                                              dateEntry(""), dateEntry("2025-03-04", 5), dateEntry(date, 40),
                                              dateEntry("2025-03-05", "7"), dateEntry("2025-03-06", 12.5),
                                              dateEntry(20250307), dateEntry("２０２５-03-08", 1),
                                              dateEntry("2025-03-02\n", 1)}}}));
        // A date that is not among the served ones, so the later check shows that loading doesn't
        // move the selection.
        store.setDate("2026-03-09");
        // Moves time on by 5 for the load alone, so lastOpenedAt can be told apart from the value
        // the store set or read when it opened.
        Clock::set([] { return WorkspaceFixture::now + 5; });
        runTask(store.loadDates());
        Clock::set([] { return WorkspaceFixture::now; });

        const Workspace &after = *store.workspace();
        QStringList expected = dayKeys(before);
        // New days follow the saved ones in the order the service sent them.
        expected += QStringList{"p-1 2025-03-04 9/0", "p-1 2025-03-05 0/0", "p-1 2025-03-06 0/0"};
        QCOMPARE(dayKeys(after), expected);
        // The day already saved keeps its roster and count.
        QCOMPARE(after.days.first(), before.days.first());
        QCOMPARE(after.lastOpenedAt, WorkspaceFixture::now + 5);
        QCOMPARE(*harness.saved(), after);
        QCOMPARE(store.date(), QStringLiteral("2026-03-09"));
        QCOMPARE(store.notice(),
                 QStringLiteral("Opened the saved workspace. Connect when you are ready to sync."));
        // Looks at the latest request in the log, which is the one made by the load above.
        QCOMPARE(harness.service.requests("GET", datesPath).last().header("x-production-id"),
                 production.toUtf8());
    }

    // The notice column holds a prefix. Where the rest of the message comes from the network or
    // file system, as for "offline" and "save", just the fixed opening is given. The 403 row
    // leaves it empty because that case returns before the notice is compared.
    void datesThatCannotLoadLeaveTheSavedDays_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("locked");
        QTest::newRow("offline") << "offline"
                                 << "Working from saved sessions. " << false;
        QTest::newRow("another refusal")
            << "404"
            << "Working from saved sessions. No sheet for this production." << false;
        QTest::newRow("the client was reset meanwhile")
            << "reset"
            << "Working from saved sessions. The signed-in account changed. Please try again." << false;
        QTest::newRow("the access window has closed") << "expired"
                                                      << "Working from saved sessions. Connect and sign in "
                                                         "again to unlock this workspace. Your saved work is "
                                                         "still on this device."
                                                      << false;
        QTest::newRow("the save fails") << "save"
                                        << "Working from saved sessions. " << false;
        QTest::newRow("403 locks the workspace") << "403"
                                                 << "" << true;
    }

    // Whatever goes wrong, the workspace must equal its earlier copy and no error may be raised;
    // the notice alone explains. A 403 is the exception: it closes the workspace and records the
    // withdrawal on disk.
    void datesThatCannotLoadLeaveTheSavedDays() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        QFETCH(bool, locked);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        const Workspace before = *store.workspace();
        // Starts from a good reply carrying a new day. In the "save" case that day does arrive, so
        // an unchanged workspace shows that it was not kept in memory after the write failed.
        Reply reply =
            FakeDudidirService::json(200, QJsonObject{{"dates", QJsonArray{dateEntry("2026-05-01")}}});
        if (fault == "404")
            reply = FakeDudidirService::json(404, QJsonObject{{"message", "No sheet for this production."}});
        if (fault == "403")
            reply =
                FakeDudidirService::json(403, QJsonObject{{"message", "Your access to ORV was removed."}});
        // Holding the reply keeps the request open, so the reset below is sure to come before any
        // answer.
        if (fault == "reset")
            reply.held = true;
        harness.service.on("GET", datesPath, reply);
        if (fault == "offline") {
            // Nothing answers any more: connections are refused.
            for (QTcpServer *server : harness.service.servers())
                server->close();
        }
        // Moved after signedIn, so the workspace opens normally and the access window is found
        // closed by the load itself.
        if (fault == "expired")
            Clock::set([] { return WorkspaceFixture::now + 259201; });

        bool done = false;
        // Starts the load without waiting for it, which leaves room to reset the client or spoil
        // the file while it is under way.
        auto running = flagWhenDone(store.loadDates(), done);
        if (fault == "reset")
            store.api().reset();
        // The reply can't be handled until the event loop runs in QTRY_VERIFY, so the file is
        // already replaced when the store tries to save.
        if (fault == "save") {
            // The saved file becomes a folder that no rename can replace.
            const QString file = harness.vault().root() + "/workspace.aes";
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file + "/inside"));
        }
        QTRY_VERIFY(done);

        if (locked) {
            // The workspace is gone from memory, yet its saved file remains readable and carries
            // the revoked mark.
            QVERIFY(!store.workspace());
            QCOMPARE(store.error(), QStringLiteral("Your access to ORV was removed."));
            QCOMPARE(harness.saved()->accessRevoked, true);
            return;
        }
        QCOMPARE(*store.workspace(), before);
        QCOMPARE(store.error(), std::nullopt);
        // "Working from saved sessions. " is 29 characters long with its final space, so a longer
        // notice means that some reason follows even where its wording is left open.
        QVERIFY2(store.notice().startsWith(notice) && store.notice().size() > 29, qPrintable(store.notice()));
        // In the "save" case the file is now a folder, so there is nothing to read back.
        if (fault != "save")
            QCOMPARE(*harness.saved(), before);
    }

    // Covers two reasons to stay silent in one store: first an open rehearsal, then, after signing
    // out, an empty production. The request log is never cleared, so it must be empty across both.
    void datesAreNotAskedForInRehearsalOrWithoutAProduction() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace rehearsal = Workspace::rehearsalDay();
        harness.saveSignedIn(rehearsal);
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace() && store.workspace()->rehearsal);
        runTask(store.loadDates());
        store.signOut();
        store.setProductionId(QString());
        runTask(store.loadDates());
        QVERIFY(harness.service.requests().isEmpty());
        QCOMPARE(store.notice(), QString());
    }

    // Follows a full preparation through its notices, busy changes, stored day, takes and media
    // folders, then repeats it.
    void preparingADayMakesItReadyOffline() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        // A take already held is not fetched or listed twice.
        workspace.takes = {Take("kept", production, "x", "X", "Role", 1, 1, "kept.mov", "kept")};
        DudidirStore &store = signedIn(harness, workspace);
        serveDay(harness, 12, 3);
        QStringList notices;
        // Records every change as it is signalled, because the intermediate notices are
        // overwritten by the time the task ends.
        connect(&store, &DudidirStore::noticeChanged, &store, [&] { notices.append(store.notice()); });
        QList<bool> busy;
        connect(&store, &DudidirStore::busyChanged, &store, [&] { busy.append(store.busy()); });

        runTask(store.prepareDay());

        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(notices,
                 (QStringList{"Saving roster, scripts, and recordings…", "Saving recording 1 for Talent A01…",
                              "Saving recording 2 for Talent A01…", "Saving recording 3 for Talent A01…",
                              "Saving PDF sides for Talent A02…",
                              "Ready offline · 12 talent, PDF sides, and 3 downloaded recordings saved. "
                              "Existing local work is preserved."}));
        // Exactly one rise and one fall: busy doesn't flicker between files, and it is released at
        // the end.
        QCOMPARE(busy, (QList<bool>{true, false}));
        const Workspace &after = *store.workspace();
        const SessionDay *day = after.findDay(production, date);
        QVERIFY(day);
        QCOMPARE(day->people.size(), 12);
        QCOMPARE(day->preparedAt, std::optional<double>(WorkspaceFixture::now));
        // The kept take plus three recordings, with the kept one still in front.
        QCOMPARE(after.takes.size(), 4);
        QCOMPARE(after.takes.first().id, QStringLiteral("kept"));
        QCOMPARE(*harness.saved(), after);
        // Three recordings and one PDF. The kept take exists as a record only, so it contributes
        // no folder.
        QCOMPARE(media(harness.vault()).size(), 4);
        // A second run adds no take it already holds, and counts what the service returned.
        runTask(store.prepareDay());
        // The count of takes stays at 4, while the notice still says 3 recordings, since it
        // reports the day's recordings and not what was newly added.
        QCOMPARE(store.workspace()->takes.size(), 4);
        QCOMPARE(store.notice(),
                 QStringLiteral("Ready offline · 12 talent, PDF sides, and 3 downloaded recordings "
                                "saved. Existing local work is preserved."));
    }

    // No recordings are served, so the PDF accounts for the single media folder. After the second
    // run there is again one folder but under another name: the new sides were stored and the old
    // ones removed.
    void replacedSidesAreRemovedOnceTheirDayIsSaved() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        serveDay(harness, 2, 0, QStringLiteral("/api/files/old.pdf"));
        runTask(store.prepareDay());
        const QStringList first = media(harness.vault());
        QCOMPARE(first.size(), 1);
        serveDay(harness, 2, 0, QStringLiteral("/api/files/new.pdf"));
        runTask(store.prepareDay());
        const QStringList second = media(harness.vault());
        QCOMPARE(second.size(), 1);
        QVERIFY(second != first);
        QCOMPARE(store.error(), std::nullopt);
    }

    void preparationIsIgnoredWhileBlocked_data() {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("busy") << "busy";
        QTest::newRow("syncing") << "syncing";
        QTest::newRow("recording") << "recording";
        QTest::newRow("rehearsal") << "rehearsal";
        QTest::newRow("no vault") << "signed out";
    }

    // Being blocked is silent: no busy change, no new notice, no error and no request.
    void preparationIsIgnoredWhileBlocked() {
        QFETCH(QString, blocker);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        // Rehearsal is part of the workspace and must be set before it is saved; the other
        // blockers are applied to the running store.
        workspace.rehearsal = blocker == "rehearsal";
        DudidirStore &store = signedIn(harness, workspace);
        // Drops anything logged during start-up, so the final check covers the preparation alone.
        harness.service.clearLog();
        if (blocker == "busy")
            store.setBusy(true);
        if (blocker == "syncing")
            store.setSyncing(true);
        if (blocker == "recording")
            store.setIsRecording(true);
        if (blocker == "signed out")
            store.signOut();
        // Taken after the blocker is applied, because signing out may change the notice. The spy
        // is also created late, so setBusy(true) isn't counted.
        const QString notice = store.notice();
        QSignalSpy busy(&store, &DudidirStore::busyChanged);
        runTask(store.prepareDay());
        QCOMPARE(busy.count(), 0);
        QCOMPARE(store.notice(), notice);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(harness.service.requests().isEmpty());
    }

    void aSecondPreparationWhileOneRunsDoesNothing() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        serveDay(harness, 2, 0);
        bool done = false;
        auto first = flagWhenDone(store.prepareDay(), done);
        // Busy is already set when prepareDay first hands back control, which is what makes the
        // second call return without work.
        QVERIFY(store.busy());
        runTask(store.prepareDay());
        QTRY_VERIFY(done);
        QCOMPARE(harness.service.requests("GET", "/api/session-sheets/by-date/" + date).size(), 1);
    }

    // The store opens within its access window and the clock then jumps past it. The refusal comes
    // from the local check, so the log stays empty and busy is not left set.
    void anAccessCheckThatFailsAsksNothing() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        harness.service.clearLog();
        Clock::set([] { return WorkspaceFixture::now + 259201; });
        runTask(store.prepareDay());
        QCOMPARE(store.error(),
                 QStringLiteral("Connect and sign in again to unlock this workspace. Your saved work "
                                "is still on this device."));
        QVERIFY(!store.busy());
        QVERIFY(harness.service.requests().isEmpty());
    }

    // An empty alert means that some error is required but its text is not compared.
    void aPreparationOvertakenLeavesNoneOfItsMedia_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("alert");
        QTest::newRow("a reset while it runs") << "reset"
                                               << "The signed-in account changed. Please try again.";
        QTest::newRow("the production was withdrawn meanwhile")
            << "withdrawn"
            << "This item is outside the current account or production.";
        QTest::newRow("the day cannot be saved") << "save"
                                                 << "";
    }

    // Interrupts a preparation in the middle of its downloads and checks that the vault ends with
    // no media folder, including for a recording fetched before the interruption.
    void aPreparationOvertakenLeavesNoneOfItsMedia() {
        QFETCH(QString, how);
        QFETCH(QString, alert);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        const Workspace before = *store.workspace();
        serveDay(harness, 3, 2);
        // The last file of the run is where the test steps in.
        harness.service.on("GET", "/api/files/v2.mp4", [&](const FakeDudidirService::Request &) {
            if (how == "reset")
                store.api().reset();
            if (how == "withdrawn") {
                // Edits a copy and hands it back whole, so the store sees a workspace whose first
                // production has gone while the run still refers to it.
                Workspace changed = *store.workspace();
                changed.productions.removeFirst();
                store.setWorkspace(changed);
            }
            if (how == "save") {
                // Puts a non-empty folder where the workspace file was, so writing the finished
                // day fails after its media has been fetched.
                const QString file = harness.vault().root() + "/workspace.aes";
                QFile::remove(file);
                QDir().mkpath(file + "/inside");
            }
            return FakeDudidirService::raw(200, m_movie, "video/mp4");
        });

        runTask(store.prepareDay());

        QVERIFY(store.error());
        if (!alert.isEmpty())
            QCOMPARE(*store.error(), alert);
        QVERIFY(!store.busy());
        QCOMPARE(media(harness.vault()), QStringList());
        // Nor any plain copy.
        QCOMPARE(QDir(harness.vault().root()).entryList({"download-*"}), QStringList());
        // The other two cases alter the workspace or its file themselves, so a comparison with the
        // earlier copy makes sense for the reset alone.
        if (how == "reset") {
            QCOMPARE(*store.workspace(), before);
            QCOMPARE(*harness.saved(), before);
        }
    }
};

// Supplies main with a Qt application, whose event loop the store's tasks need. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstAppStoreDays)
#include "tst_app_store_days.moc"
