/*
 * Checks how the store keeps a casting day in step with the service while staff act on it. An
 * action is first saved in the vault and queued as an operation; on a live day the queue is then
 * sent, and the service's attendance is read and merged into the workspace. Cases drive this
 * through act, liveRoomTick and favorite, with scripted replies that may fail, be held back or
 * arrive too late. They then compare the connection text, the request log, the workspace and the
 * vault.
 */
#include "Clock.h"
#include "FakeAuditions.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QJsonArray>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

using Reply = FakeDudidirService::Reply;
// Lets a reply travel through a test data column, as attendanceReplies needs.
Q_DECLARE_METATYPE(FakeDudidirService::Reply)
using WorkspaceFixture::FixedClock;
using WorkspaceFixture::personOf;

namespace {

const QString owner = WorkspaceFixture::owner;
const QString production = WorkspaceFixture::production;
const QString date = WorkspaceFixture::date;
// Built from the date above, so it has to stay below it: constants in one file are initialised
// from top to bottom.
const QString attendancePath = QStringLiteral("/api/session-sheets/attendance/") + date;
// The three connection texts tell the outcomes apart: live after a usable reply, unavailable after
// a read that failed, and the plain saved session when no read was made or its reply was dropped.
const QString live = QStringLiteral("Live attendance \u00B7 refreshes every 5 seconds");
const QString unavailable = QStringLiteral("Saved session \u00B7 live attendance unavailable");
const QString savedSession = QStringLiteral("Saved session");
// Ten minutes before the fixed clock's 10:00. It is also the check-in time the fixture already
// holds for a-waiting, so a row with it changes nothing by its time.
const QString earlier = QStringLiteral("2026-03-04T09:50:00Z");
const QString expiredText = QStringLiteral(
    "Connect and sign in again to unlock this workspace. Your saved work is still on this device.");

// The check-out time is blank in each row, so a check-out that appears in the workspace cannot
// have come from one of these rows.
QJsonObject row(const QString &id, const QString &status, const QString &checkin = {}) {
    return QJsonObject{{"id", id}, {"status", status}, {"checkinTime", checkin}, {"checkoutTime", ""}};
}

// The service's attendance of the fixture's day as the workspace already has it, with one audition moved into
// the room by another device.
QJsonObject movedOn() {
    // Only a-waiting differs from the saved day, by its status; the row for a-scheduled repeats
    // what is already there.
    return QJsonObject{
        {"auditions", QJsonArray{row("a-scheduled", "SCHEDULED"), row("a-waiting", "IN_PROGRESS", earlier)}}};
}

// Requests of the room and the queue, "METHOD path", in order.
QStringList roomRequests(const FakeDudidirService &service) {
    // Start-up and sign-in ask for other paths as well. Leaving those out lets a case compare the
    // exact order of the requests it is about.
    QStringList found;
    for (const FakeDudidirService::Request &request : service.requests()) {
        if (request.path.startsWith(QLatin1String("/api/auditions/")) ||
            request.path.startsWith(QLatin1String("/api/session-sheets/")))
            found.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    }
    return found;
}

} // namespace

// Most cases end by checking that the vault and the published workspace agree. Tasks are run to
// their end with runTask, or watched through a flag where the test has to step in halfway.
class TstAppStoreRoom : public QObject {
    Q_OBJECT

private slots:
    // Follows one check-in all the way: saved and queued at once, sent from the event loop, then
    // confirmed by the attendance read that comes after it.
    void aCheckInOnAPreparedDayIsSentThenAttendanceIsRead() {
        const FixedClock clock;
        StoreHarness harness;
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(WorkspaceFixture::workspace());
        // The service's attendance: the check-in as it reached the service, and one audition moved into the
        // room by another device.
        harness.service.on("GET", attendancePath, [&](const FakeDudidirService::Request &) {
            // Looked up anew for each request, so the answer contains the check-in that the
            // earlier POST recorded.
            const QJsonObject &checkedIn = auditions.audition(QStringLiteral("a-scheduled"));
            return FakeDudidirService::json(
                200,
                QJsonObject{{"auditions", QJsonArray{checkedIn, row("a-waiting", "IN_PROGRESS", earlier)}}});
        });
        DudidirStore &store = harness.startSignedIn();

        QVERIFY(store.act(QStringLiteral("checkIn"),
                          personOf(*store.workspace(), QStringLiteral("a-scheduled"))));

        // Saved before anything is sent.
        QCOMPARE(store.notice(), QStringLiteral("First a-scheduled Last \u00B7 saved on this device"));
        // The time is the device's own, here the fixed clock's 10:00, taken when the action was
        // made and not when it was sent.
        QCOMPARE(personOf(*store.workspace(), QStringLiteral("a-scheduled")).checkinTime,
                 QStringLiteral("2026-03-04T10:00:00Z"));
        QCOMPARE(store.workspace()->operations.size(), 1);
        // A copy, because the workspace is replaced as a whole when the operation is delivered.
        const Operation queued = store.workspace()->operations.first();
        QCOMPARE(queued.state, Delivery::pending);
        QVERIFY(StoreHarness::savedAsPublished(store));

        // Waiting runs the event loop, and this is where the sending and the reading take place.
        QTRY_COMPARE_WITH_TIMEOUT(store.roomConnection(), live, 30000);
        // The order matters. The audition is looked at before the check-in is posted, and
        // attendance is read last; read any earlier, it would not yet contain the check-in and
        // would be merged over it.
        QCOMPARE(
            roomRequests(harness.service),
            (QStringList{"GET /api/auditions/a-scheduled",
                         "POST /api/session-sheets/staff-checkin/a-scheduled", "GET " + attendancePath}));
        QCOMPARE(harness.service.requests("GET", attendancePath).first().header("x-production-id"),
                 production.toUtf8());
        // A delivered operation stays in the list and only changes its state, so it is still the
        // first one.
        QCOMPARE(store.workspace()->operations.first().state, Delivery::accepted);
        QCOMPARE(personOf(*store.workspace(), QStringLiteral("a-waiting")).status,
                 QStringLiteral("IN_PROGRESS"));
        QCOMPARE(personOf(*store.workspace(), QStringLiteral("a-scheduled")).checkinTime,
                 QStringLiteral("2026-03-04T10:00:00Z"));
        QVERIFY(StoreHarness::savedAsPublished(store));

        // The tick let go of its guard: the next one reads again.
        runTask(store.liveRoomTick());
        // One read followed the action and one comes from this tick. A guard still held would
        // leave the count at 1.
        QCOMPARE(harness.service.requests("GET", attendancePath).size(), 2);
    }

    // The service's rows are merged off the main thread: a room action taken meanwhile on a person they move
    // is merged with them again, and the rows never overwrite it.
    void anActionDuringTheMergeStays() {
        const FixedClock clock;
        StoreHarness harness;
        harness.service.on("GET", attendancePath, FakeDudidirService::json(200, movedOn()));
        DudidirStore &store = harness.startSignedIn();
        // The pool's one worker is held, so that the merge waits for it.
        QThreadPool *pool = QThreadPool::globalInstance();
        // The global pool is shared with all other cases, so its size is remembered here and put
        // back once the merge is done.
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        // The semaphore starts at zero, so the job blocks the single worker until the gate is
        // released, and a merge started meanwhile queues up behind it.
        QSemaphore gate;
        pool->start([&gate] { gate.acquire(); });

        bool done = false;
        auto tick = flagWhenDone(store.liveRoomTick(), done);
        // Settling lets the reply arrive, yet the tick cannot finish because its merge is still
        // waiting for the worker. This is the gap in which the action below is made.
        harness.settle();
        QVERIFY(!done);
        // The person signed out is the one the reply wants to move to "IN_PROGRESS", so the two
        // changes really collide.
        QVERIFY(
            store.act(QStringLiteral("signOut"), personOf(*store.workspace(), QStringLiteral("a-waiting"))));
        gate.release();
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        pool->setMaxThreadCount(threads);

        QCOMPARE(store.roomConnection(), live);
        // The sign-out wins: the status is not the row's "IN_PROGRESS", and the check-out time is
        // the clock's 10:00 where the row has a blank.
        const Person &waiting = personOf(*store.workspace(), QStringLiteral("a-waiting"));
        QCOMPARE(waiting.status, QStringLiteral("SCHEDULED"));
        QCOMPARE(waiting.checkoutTime, QStringLiteral("2026-03-04T10:00:00Z"));
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // A room is live only on a prepared day outside a rehearsal. The rehearsal row keeps its day
    // prepared, so the rehearsal alone has to hold the sending back.
    void aRoomActionWithoutALiveRoomOnlySaves_data() {
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("rehearsal");
        QTest::newRow("a day never prepared") << false << false;
        QTest::newRow("a rehearsal") << true << true;
    }

    void aRoomActionWithoutALiveRoomOnlySaves() {
        QFETCH(bool, prepared);
        QFETCH(bool, rehearsal);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.rehearsal = rehearsal;
        if (!prepared)
            workspace.days.first().preparedAt = std::nullopt;
        FakeAuditions auditions(harness.service, owner);
        // The service could answer both the check-in and the attendance read, so an empty request
        // list shows that the store did not ask.
        auditions.addRoster(WorkspaceFixture::workspace());
        harness.service.on("GET", attendancePath, FakeDudidirService::json(200, movedOn()));
        DudidirStore &store = harness.startSignedIn(workspace);

        QVERIFY(store.act(QStringLiteral("checkIn"),
                          personOf(*store.workspace(), QStringLiteral("a-scheduled"))));
        // What act posted to the event loop has to run first and the network has to fall idle;
        // otherwise a request might merely not have been made yet.
        QVERIFY(handlePostedEvents());
        QTRY_VERIFY(harness.network->isIdle());

        QVERIFY(roomRequests(harness.service).isEmpty());
        QCOMPARE(store.roomConnection(), savedSession);
        QCOMPARE(store.workspace()->operations.first().state, Delivery::pending);
        // A read would have brought "IN_PROGRESS" for this person, so the old status is a second
        // sign that none was merged.
        QCOMPARE(personOf(*store.workspace(), QStringLiteral("a-waiting")).status,
                 QStringLiteral("SCHEDULED"));
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // In the last row the person could be checked in, so the missing workspace is the only reason
    // for the refusal.
    void aRefusedRoomActionChangesNothing_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("alert");
        QTest::newRow("already moved on")
            << true << "a-done"
            << "This arrival has already moved on. Refresh the session before changing it.";
        QTest::newRow("off the roster")
            << true << "a-absent"
            << "This audition is no longer on the current roster. Its saved work is available for review.";
        QTest::newRow("no workspace") << false << "a-scheduled" << expiredText;
    }

    void aRefusedRoomActionChangesNothing() {
        QFETCH(bool, open);
        QFETCH(QString, person);
        QFETCH(QString, alert);
        const FixedClock clock;
        StoreHarness harness;
        harness.service.on("GET", attendancePath, FakeDudidirService::json(200, movedOn()));
        const Workspace workspace = WorkspaceFixture::workspace();
        // The person is looked up in the fixture's copy, since in the closed case the store has no
        // workspace to take one from.
        DudidirStore &store = open ? harness.startSignedIn(workspace) : harness.start({}, false);
        const std::optional<Workspace> before = StoreHarness::saved();

        QVERIFY(!store.act(QStringLiteral("checkIn"), personOf(workspace, person)));
        QVERIFY(handlePostedEvents());

        // The reason is shown in words, while act itself answers only with false.
        QCOMPARE(store.error(), alert);
        QVERIFY(roomRequests(harness.service).isEmpty());
        // Without a workspace there are no operations to look at and possibly no saved copy, so
        // both are checked only in the open rows.
        if (open) {
            QVERIFY(store.workspace()->operations.isEmpty());
            QVERIFY(*StoreHarness::saved() == *before);
        }
    }

    void attendanceReplies_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("alert");

        const auto json = [](const QJsonObject &body) { return FakeDudidirService::json(200, body); };
        QTest::newRow("auditions as text") << json({{"auditions", "x"}}) << unavailable << false << false;
        QTest::newRow("no auditions") << json({{"data", QJsonArray()}}) << unavailable << false << false;
        // One bad row spoils the whole reply: the good row for a-waiting beside it is not merged
        // either.
        QTest::newRow("a row that is no object")
            << json({{"auditions", QJsonArray{row("a-waiting", "IN_PROGRESS", earlier), "a-room"}}})
            << unavailable << false << false;
        // An empty list is a valid answer. The room counts as live, and people missing from the
        // list stay in the workspace.
        QTest::newRow("no rows") << json({{"auditions", QJsonArray()}}) << live << false << false;
        // Rows equal to the saved day make the room live, but they count as no change and cause no
        // save.
        QTest::newRow("the day as it is saved")
            << json({{"auditions",
                      QJsonArray{row("a-scheduled", "SCHEDULED"), row("a-waiting", "SCHEDULED", earlier)}}})
            << live << false << false;
        QTest::newRow("an audition moved on") << json(movedOn()) << live << true << false;
        QTest::newRow("service error") << FakeDudidirService::json(500, QJsonObject{{"message", "Down."}})
                                       << unavailable << false << false;
        QTest::newRow("connection dropped") << FakeDudidirService::dropped() << unavailable << false << false;
        // Of the failures only this one raises an alert. A service error or a dropped connection
        // shows in the connection text alone, so a passing fault does not interrupt the work.
        QTest::newRow("lost sign-in") << FakeDudidirService::json(403, QJsonObject{{"message", "No access."}})
                                      << unavailable << false << true;
    }

    void attendanceReplies() {
        QFETCH(Reply, reply);
        QFETCH(QString, status);
        QFETCH(bool, merged);
        QFETCH(bool, alert);
        Clock::set([] { return WorkspaceFixture::now; });
        StoreHarness harness;
        harness.service.on("GET", attendancePath, reply);
        DudidirStore &store = harness.startSignedIn();
        const Workspace before = *store.workspace();
        // A save from here on carries its own last-open time.
        Clock::set([] { return WorkspaceFixture::now + 30; });

        runTask(store.liveRoomTick());
        // Reset before the checks, because a failed QCOMPARE returns at once and would leave the
        // set clock to the cases that follow.
        Clock::reset();

        QCOMPARE(store.roomConnection(), status);
        // Proves that the read was made; without it the rows that expect no change would also pass
        // if the tick had done nothing.
        QCOMPARE(harness.service.requests("GET", attendancePath).isEmpty(), false);
        // Lost access closes the workspace on screen, but the vault keeps it and marks it as
        // revoked. The case ends here since the checks below need an open workspace.
        if (alert) {
            QVERIFY(!store.workspace());
            QCOMPARE(store.error(), QStringLiteral("No access."));
            QCOMPARE(StoreHarness::saved()->accessRevoked, true);
            return;
        }
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(personOf(*store.workspace(), QStringLiteral("a-waiting")).status,
                 merged ? QStringLiteral("IN_PROGRESS") : QStringLiteral("SCHEDULED"));
        // Saved only when something changed.
        QCOMPARE(store.workspace()->lastOpenedAt, merged ? WorkspaceFixture::now + 30 : before.lastOpenedAt);
        // The whole workspace is compared, so a reply that changes nothing may not touch any other
        // part of it.
        if (!merged)
            QVERIFY(*store.workspace() == before);
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    void aTickKeepsAwayFromOtherWork_data() {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("paused") << "pauseSync";
        QTest::newRow("a long operation") << "busy";
        QTest::newRow("a sync pass") << "syncing";
        QTest::newRow("recording") << "isRecording";
        QTest::newRow("a rehearsal") << "rehearsal";
        QTest::newRow("a date without a day") << "date";
        QTest::newRow("a day never prepared") << "unprepared";
    }

    // Rehearsal and preparation belong to the workspace and must be set before the store starts.
    // The other blockers are raised on the running store.
    void aTickKeepsAwayFromOtherWork() {
        QFETCH(QString, blocker);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.rehearsal = blocker == QLatin1String("rehearsal");
        if (blocker == QLatin1String("unprepared"))
            workspace.days.first().preparedAt = std::nullopt;
        // A queued check-in and a ready attendance reply give the tick something to send and
        // something to read, so an empty log means that it held back.
        Operation waiting =
            WorkspaceFixture::operation(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10);
        waiting.autoSync = true;
        workspace.operations = {waiting};
        harness.service.on("GET", attendancePath, FakeDudidirService::json(200, movedOn()));
        DudidirStore &store = harness.startSignedIn(workspace);
        StoreHarness::raise(store, blocker);
        if (blocker == QLatin1String("date"))
            store.setDate(QStringLiteral("2026-03-09"));
        // Cleared after the blocker is in place, so requests made during start-up are not taken
        // for the tick's.
        harness.service.clearLog();

        runTask(store.liveRoomTick());

        QVERIFY(harness.service.requests().isEmpty());
        // Holding back is not a failed read: the text stays at the plain saved session and does
        // not turn to unavailable.
        QCOMPARE(store.roomConnection(), savedSession);
        QCOMPARE(store.workspace()->operations.first().state, Delivery::pending);
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // The reply itself is good and would move a-waiting. What makes it stale is a change made
    // between the request and the answer, one kind for each row.
    void aReplyForAnotherDayOrSignInIsDropped_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another date") << "date";
        QTest::newRow("another production") << "production";
        QTest::newRow("signed out") << "signOut";
    }

    void aReplyForAnotherDayOrSignInIsDropped() {
        QFETCH(QString, change);
        const FixedClock clock;
        StoreHarness harness;
        Reply held = FakeDudidirService::json(200, movedOn());
        // The service keeps this answer back until releaseHeld, which leaves time to change the
        // store while the tick is waiting.
        held.held = true;
        harness.service.on("GET", attendancePath, held);
        DudidirStore &store = harness.startSignedIn();
        const Workspace before = *store.workspace();

        bool done = false;
        auto tick = flagWhenDone(store.liveRoomTick(), done);
        // The change must come after the request is on its way; made sooner, the tick might read
        // for the new day or not read at all.
        QTRY_COMPARE_WITH_TIMEOUT(harness.service.held(), 1, 30000);
        if (change == QLatin1String("date"))
            store.setDate(QStringLiteral("2026-03-05"));
        else if (change == QLatin1String("production"))
            store.setProductionId(WorkspaceFixture::readOnly);
        else
            store.signOut();
        harness.service.releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);

        // Nothing of the late reply may show, neither a live room nor an error, since it tells
        // nothing about what is now on screen.
        QCOMPARE(store.roomConnection(), savedSession);
        QCOMPARE(store.error(), std::nullopt);
        if (change == QLatin1String("signOut")) {
            // Signing out closes the workspace but leaves its days in the vault, without the late
            // rows merged into them.
            QVERIFY(!store.workspace());
            QCOMPARE(StoreHarness::saved()->days, before.days);
        } else {
            // The chosen date and production are not part of the workspace, so it must be equal to
            // the earlier copy in every respect.
            QVERIFY(*store.workspace() == before);
            QVERIFY(StoreHarness::savedAsPublished(store));
        }
    }

    // A change replaces the workspace whole, but views hear only of what it changed: a check-in tells of the
    // day, its people and the person shown, never of the takes, the productions, the profile or the
    // evaluations; marking a take tells of the takes alone.
    void aChangeTellsOnlyOfWhatItChanged() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        // In a rehearsal nothing is sent or read, so no delivery or merge can add signals of its
        // own to the counts.
        workspace.rehearsal = true;
        workspace.takes = {Take(QStringLiteral("t-1"), production, QStringLiteral("a-room"),
                                QStringLiteral("First a-room Last"), QStringLiteral("Role"), 1, 10,
                                QStringLiteral("t-1.mov"), QStringLiteral("t-1"))};
        DudidirStore &store = harness.startSignedIn(workspace);
        // The person shown is the one about to be checked in. With another one selected, "person"
        // would have nothing to tell.
        store.setSelectedPersonId(QStringLiteral("a-scheduled"));
        // Signals still pending from start-up are let through before anything is connected.
        QVERIFY(handlePostedEvents());

        const QList<std::pair<const char *, void (DudidirStore::*)()>> notifiers{
            {"days", &DudidirStore::daysChanged},
            {"day", &DudidirStore::dayChanged},
            {"people", &DudidirStore::peopleChanged},
            {"filteredPeople", &DudidirStore::filteredPeopleChanged},
            {"person", &DudidirStore::personChanged},
            {"takes", &DudidirStore::takesChanged},
            {"productions", &DudidirStore::productionsChanged},
            {"production", &DudidirStore::productionChanged},
            {"profile", &DudidirStore::profileChanged},
            {"evaluations", &DudidirStore::evaluationsChanged},
        };
        QHash<QString, int> heard;
        for (const auto &[name, notifier] : notifiers)
            connect(&store, notifier, this, [&heard, name = QString::fromLatin1(name)] { ++heard[name]; });
        // Gives entries such as "day 1", a name and how often it was heard, then starts counting
        // afresh. They are sorted because a hash has no fixed order. Silent signals leave no
        // entry, so comparing the list also proves which ones stayed quiet.
        const auto told = [&heard] {
            QStringList names;
            for (auto it = heard.cbegin(); it != heard.cend(); ++it)
                names.append(QStringLiteral("%1 %2").arg(it.key()).arg(it.value()));
            names.sort();
            heard.clear();
            return names;
        };

        QVERIFY(store.act(QStringLiteral("checkIn"),
                          personOf(*store.workspace(), QStringLiteral("a-scheduled"))));
        // Each of the five is told once and not once per field. Takes, productions, profile and
        // evaluations are missing from the list, although the workspace object was replaced.
        QCOMPARE(told(), QStringList({"day 1", "days 1", "filteredPeople 1", "people 1", "person 1"}));
        QVERIFY(handlePostedEvents());
        // Drops whatever the follow-up events told, so the next list holds only what marking the
        // take causes.
        told();

        store.favorite(QStringLiteral("t-1"));
        QCOMPARE(told(), QStringList({"takes 1"}));
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    void favorite_data() {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("take");
        QTest::addColumn<bool>("favorite");
        QTest::newRow("marks a take of the production") << QStringList{"t-1"} << "t-1" << true;
        // Marking works as a switch: the first call sets the mark and the second removes it, so
        // the take ends as false.
        QTest::newRow("twice leaves it as it was") << QStringList{"t-1", "t-1"} << "t-1" << false;
        QTest::newRow("never a take of another production") << QStringList{"t-other"} << "t-other" << false;
        // The calls name an id that no take has, while the check looks at t-1, which must stay
        // unmarked.
        QTest::newRow("an unknown take") << QStringList{"t-none"} << "t-1" << false;
    }

    void favorite() {
        QFETCH(QStringList, calls);
        QFETCH(QString, take);
        QFETCH(bool, favorite);
        Clock::set([] { return WorkspaceFixture::now; });
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        const auto make = [](const QString &id, const QString &of) {
            return Take(id, of, QStringLiteral("a-room"), QStringLiteral("First a-room Last"),
                        QStringLiteral("Role"), 1, 10, id + QStringLiteral(".mov"), id);
        };
        // The other production's take comes first, so marking by position instead of by id would
        // hit the wrong one.
        workspace.takes = {make(QStringLiteral("t-other"), WorkspaceFixture::readOnly),
                           make(QStringLiteral("t-1"), production)};
        DudidirStore &store = harness.startSignedIn(workspace);
        // Moved on by 30 seconds after the start, so a save made by favorite can be told from the
        // one made while opening.
        Clock::set([] { return WorkspaceFixture::now + 30; });

        for (const QString &id : calls)
            store.favorite(id);
        // Put back before the checks, as a failed one would leave the function early with the
        // clock still set.
        Clock::reset();

        // Every take is checked, not only the named one. In the first row t-1 must be true and
        // t-other false; in the other rows both must be false.
        for (const Take &saved : store.workspace()->takes)
            QCOMPARE(saved.favorite, saved.id == take && favorite);
        // Saved every time, also when nothing was found.
        QCOMPARE(store.workspace()->lastOpenedAt, WorkspaceFixture::now + 30);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // With no workspace open the user gets the same words as for a refused room action, instead of
    // nothing happening.
    void favoriteWithoutAWorkspaceShowsTheLock() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        store.favorite(QStringLiteral("t-1"));
        QCOMPARE(store.error(), expiredText);
    }
};

// Generates main: it creates the application object, which the event loop needs, and then runs the
// private slots, feeding each one the rows of its "_data" partner where there is one.
QTEST_MAIN(TstAppStoreRoom)
#include "tst_app_store_room.moc"
