/*
 * Runs DudidirStore against a fake ORV service and checks what becomes of work queued on the
 * device when a sync pass succeeds, fails or is cut short. A test fills a workspace with
 * operations, scripts the service's replies, starts the store signed in and runs sync(). A pass
 * first admits the account, then reads an operation's audition and writes only if that is still
 * needed, so a fault can be placed at any of these three steps. The outcome is read from the
 * published workspace, the saved copy, the notice and the error, which have to agree on what was
 * delivered.
 */
#include "Clock.h"
#include "DudidirEnvironment.h"
#include "FakeAuditions.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <algorithm>

using Reply = FakeDudidirService::Reply;
// Makes the reply type known to Qt's meta-type system, which the test tables rely on when they
// hold a Reply in a column and QFETCH takes it out again. The macro specialises a template, so it
// has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(FakeDudidirService::Reply)
using WorkspaceFixture::FixedClock;
using WorkspaceFixture::operation;

namespace {

const QString owner = WorkspaceFixture::owner;
const QString production = WorkspaceFixture::production;
// These texts are compared whole with what the store shows, so a change of wording, punctuation or
// the middle dot in the application fails the tests until the same change is made here.
const QString allAccepted = QStringLiteral("All queued work has been accepted by ORV.");
const QString offline = QStringLiteral("Offline \u00B7 check-ins saved locally");
const QString interruptedEvaluation = QStringLiteral(
    "The earlier evaluation request was interrupted. Check ORV before retrying to avoid a duplicate.");
const QString expiredText = QStringLiteral(
    "Connect and sign in again to unlock this workspace. Your saved work is still on this device.");
const QString interrupted = QStringLiteral("Interrupted \u00B7 verify with ORV before retrying");
const QString checkInPath = QStringLiteral("/api/session-sheets/staff-checkin/a-scheduled");
const QString closed = QStringLiteral("The connection closed before ORV replied. Try again.");

// Words of the HTTP library's own messages, which a person must never be shown.
bool speaksLibrary(const QString &text) {
    // The search ignores case and looks inside words, so "ssl" within a longer word such as
    // "lossless" counts as a hit too. A new message for people that trips this check may only
    // contain such a fragment.
    static const QStringList words{"Empty reply",        "Couldn't", "Could not resolve",
                                   "Failed to connect",  "SSL",      "certificate problem",
                                   "Connection refused", "curl"};
    return std::any_of(words.cbegin(), words.cend(),
                       [&](const QString &word) { return text.contains(word, Qt::CaseInsensitive); });
}

// autoSync is what lets the room's own pass, sync(true), pick the operation up. The same kind of
// action built with plain operation() is left for the full pass, sync(false).
Operation roomAction(const QString &audition, const QString &kind, double createdAt) {
    Operation queued = operation(audition, kind, createdAt);
    queued.autoSync = true;
    return queued;
}

// Hands back a reference into the workspace's own list, not a copy. It may be used within one
// expression on a temporary workspace, but a result that must survive another pass has to be
// copied first, since the store may replace its operations.
const Operation &find(const Workspace &workspace, const QString &id) {
    for (const Operation &queued : workspace.operations) {
        if (queued.id == id)
            return queued;
    }
    // qFatal ends the program, so a wrong id stops the whole run here and the function needs no
    // return value for that case.
    qFatal("no operation %s", qPrintable(id));
}

// "state attempts writeStarted message", writeStarted "-" when absent.
QString describe(const Operation &queued) {
    // Indexed by the numeric value of the Delivery state, so the words must stay in the order of
    // that enumeration. A state added in the middle would shift the names, and one added at the
    // end would read past the array.
    static const char *states[] = {"pending", "sending", "attention", "accepted"};
    // The mark has three values that mean different things: absent when no write was begun, true
    // when a write may have reached the service, false when the service gave a definite refusal.
    // Folding absent into false would hide the difference between a dropped read and a refused
    // one.
    const QString started = queued.writeStarted
                                ? (*queued.writeStarted ? QStringLiteral("true") : QStringLiteral("false"))
                                : QStringLiteral("-");
    // The last two values go in with a single arg() call, so a percent sign and digit inside a
    // message is left as text and not filled in as a placeholder. A delivered check-in reads
    // "accepted 1 true Accepted by ORV".
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QLatin1String(states[int(queued.state)]))
        .arg(queued.attempts)
        .arg(started, queued.message);
}

// The local evaluation that feedback operations point to by setting entityId to "e-1". It starts
// without a service id, so a service id found on it later was put there by the pass or by the
// staff's choice.
Evaluation evaluation() {
    return Evaluation(QStringLiteral("e-1"), production, QStringLiteral("a-waiting"), 4,
                      QStringLiteral("Warm"), QStringLiteral("Callback"), {QStringLiteral("Voice")});
}

// The message in the body is the text expected to reach the person: for a refused write it becomes
// the operation's message, and for a refused admission that ends the sign-in it becomes the
// store's error.
Reply refusal(int status, const QString &message) {
    return FakeDudidirService::json(status, QJsonObject{{"message", message}});
}

} // namespace

// Qt Test calls each private slot as a test, except that a slot ending in _data fills the table
// for the test of the same name, which then runs once per row. The tests build their own harness
// and workspace, so none depends on what another one left behind.
class TstAppStoreSync : public QObject {
    Q_OBJECT

private slots:
    // Follows one full pass over three kinds of work and looks at the saved and the published
    // workspace during each audition request, not just at the end. That is the only way to see
    // that progress is saved before a request goes out, which is what makes a stop in the middle
    // recoverable.
    void aPassSendsAllButTakesFirstEachOldestFirstAndSavesEveryStep() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.evaluations = {evaluation()};
        workspace.takes = {Take(QStringLiteral("t-1"), production, QStringLiteral("a-room"),
                                QStringLiteral("First a-room Last"), QStringLiteral("Role"), 1, 10,
                                QStringLiteral("t-1.mov"), QStringLiteral("t-1"))};
        const Operation checkIn = operation(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10);
        // With creation time 5 the take is the oldest item in the queue, yet its audition is
        // expected to be read last. The check-in and the feedback share time 10 and are expected
        // in the order in which they stand in the queue.
        Operation take = operation(QStringLiteral("a-room"), QStringLiteral("take"), 5);
        take.entityId = QStringLiteral("t-1");
        Operation feedback = operation(QStringLiteral("a-waiting"), QStringLiteral("feedback"), 10);
        feedback.entityId = QStringLiteral("e-1");
        workspace.operations = {checkIn, take, feedback};

        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        // The take is on the service already: it is settled without an upload.
        auditions.audition(QStringLiteral("a-room"))
            .insert("selfTapeSubmissions",
                    QJsonArray{QJsonObject{
                        {"id", "sub-1"}, {"videos", QJsonArray{QJsonObject{{"originalName", "t-1.mov"}}}}}});
        DudidirStore &store = harness.startSignedIn(workspace);
        // The account now sees one production more.
        QList<Production> admitted = workspace.productions;
        admitted.append(
            Production(QStringLiteral("p-new"), QStringLiteral("Lighthouse"), QStringLiteral("Org"), true));
        // Called after the start, so the extra production can only arrive through the admission
        // made by the pass itself. The count of 3 near the end shows that the deliveries which
        // follow do not put the older list back.
        harness.serveAccount(owner, admitted);

        // What a restart would find of the operation in hand if the machine stopped while the service answers
        // each request: cut off in the middle, with its attempt counted and, once the write may have reached
        // the service, marked write-started.
        QStringList seen;
        // And what the sync page shows meanwhile.
        QStringList shown;
        // Set once the store exists and has started, because the callback reads the store and
        // should record the requests of the pass alone. It runs while the service is answering, so
        // the store is still waiting for the reply at that moment.
        auditions.observe = [&](const FakeDudidirService::Request &request) {
            // Finds the audition id in the two shapes of path used here.
            // "/api/auditions/a-waiting/feedback" ends in a fixed word, so the part before it is
            // taken, giving a-waiting; "/api/auditions/a-scheduled" ends in the id itself.
            const QString audition = request.path.section(QLatin1Char('/'), -1) == QLatin1String("feedback")
                                         ? request.path.section(QLatin1Char('/'), -2, -2)
                                         : request.path.section(QLatin1Char('/'), -1);
            const std::optional<Workspace> saved = StoreHarness::saved();
            for (const Operation &queued : saved->operations) {
                if (queued.auditionId == audition)
                    seen.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + audition +
                                QStringLiteral(": ") + describe(queued));
            }
            for (const Operation &queued : store.workspace()->operations) {
                if (queued.auditionId == audition)
                    shown.append(describe(queued));
            }
        };

        runTask(store.sync(false));

        QCOMPARE(auditions.reads(), (QStringList{"a-scheduled", "a-waiting", "a-room"}));
        QCOMPARE(auditions.writes(),
                 (QStringList{"POST " + checkInPath, "POST /api/auditions/a-waiting/feedback"}));
        // The attempt is already counted at the GET, and the write-started mark is saved before
        // the POST is answered. If the mark were saved only after the reply, a stop in between
        // would leave a write that may have arrived looking as if it had never been sent.
        QCOMPARE(seen, (QStringList{
                           "GET a-scheduled: pending 1 - " + interrupted,
                           "POST a-scheduled: pending 1 true " + interrupted,
                           "GET a-waiting: pending 1 - " + interrupted,
                           "POST a-waiting: pending 1 true " + interrupted,
                           "GET a-room: pending 1 - " + interrupted,
                       }));
        // The same five moments as published in memory: here the operation is "sending", while the
        // saved copy reads as pending and interrupted. The two are meant to differ during a
        // delivery and to agree again once the pass has ended.
        QCOMPARE(shown, (QStringList{
                            "sending 1 - Verifying with ORV",
                            "sending 1 true Sending to ORV",
                            "sending 1 - Verifying with ORV",
                            "sending 1 true Sending to ORV",
                            "sending 1 - Verifying with ORV",
                        }));

        const Workspace &now = *store.workspace();
        QCOMPARE(describe(find(now, checkIn.id)), QStringLiteral("accepted 1 true Accepted by ORV"));
        // The check-in is accepted without a service id of its own. The feedback and the take do
        // receive one, and it is stored both on the operation and on the evaluation or take it
        // belongs to.
        QCOMPARE(find(now, checkIn.id).serverId, std::nullopt);
        QCOMPARE(describe(find(now, feedback.id)), QStringLiteral("accepted 1 true Accepted by ORV"));
        QCOMPARE(find(now, feedback.id).serverId, QStringLiteral("fb-1"));
        QCOMPARE(now.evaluations.first().serverId, QStringLiteral("fb-1"));
        // The write-started mark stays absent because nothing was sent: the audition read already
        // lists a video named t-1.mov, so the take is settled from that and receives the id of the
        // submission holding it.
        QCOMPARE(describe(find(now, take.id)), QStringLiteral("accepted 1 - Accepted by ORV"));
        QCOMPARE(find(now, take.id).serverId, QStringLiteral("sub-1"));
        QCOMPARE(now.takes.first().serverId, QStringLiteral("sub-1"));
        // The admission's productions and verification time were kept.
        QCOMPARE(now.productions.size(), 3);
        QCOMPARE(now.verifiedAt, WorkspaceFixture::now);
        QCOMPARE(store.notice(), allAccepted);
        QVERIFY(!store.syncing());
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // The clock stands 30 seconds after the fixture's time, so a verification time of now + 30 can
    // only be a fresh one. The single operation needs attention and is not sent, yet it still
    // counts as an item left on the device.
    void aPassWithNothingPendingStillAdmitsTheAccount() {
        FixedClock clock(WorkspaceFixture::now + 30);
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.operations = {
            operation(QStringLiteral("a-done"), QStringLiteral("done"), 3, Delivery::attention)};
        DudidirStore &store = harness.startSignedIn(workspace);

        runTask(store.sync(false));

        QCOMPARE(harness.service.requests("GET", "/api/auth/me").size(), 1);
        QCOMPARE(store.workspace()->verifiedAt, WorkspaceFixture::now + 30);
        // One item, in the singular.
        QCOMPARE(store.notice(), QStringLiteral("Sync finished. 1 item remains on this device."));
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // Each row makes one request of the check-in fail and states what the operation keeps. A
    // refusal with 409 or 422 is definite and sets the mark to false, while a 500 or a lost reply
    // to the write leaves it true, since the service may have taken the write all the same.
    void aFailedDeliveryWaitsForAttention_data() {
        QTest::addColumn<bool>("attendanceOnly");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Reply>("reply");
        // When true, the fake service carries out the write even though the scripted reply is what
        // comes back. Together with a dropped connection this gives a write that happened but was
        // never confirmed.
        QTest::addColumn<bool>("applied");
        // The failed check-in afterwards: state, attempts, write-started and message.
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");

        const QString read = QStringLiteral("/api/auditions/a-scheduled");
        const QString taken = QStringLiteral("Already checked in on another device.");
        QTest::newRow("409 on the write clears write-started")
            << false << "POST" << checkInPath << refusal(409, taken) << false << "attention 1 false" << taken;
        QTest::newRow("422 on the write clears write-started")
            << false << "POST" << checkInPath << refusal(422, taken) << false << "attention 1 false" << taken;
        QTest::newRow("500 on the write keeps write-started")
            << false << "POST" << checkInPath << refusal(500, taken) << false << "attention 1 true" << taken;
        QTest::newRow("409 in the room's pass")
            << true << "POST" << checkInPath << refusal(409, taken) << false << "attention 1 false" << taken;
        QTest::newRow("a refused read never started the write")
            << false << "GET" << read << refusal(404, taken) << false << "attention 1 false" << taken;
        QTest::newRow("dropped before the write")
            << false << "GET" << read << FakeDudidirService::dropped() << false << "attention 1 -" << closed;
        // The one row in which the check-in stays pending. Nothing was written, so the room's pass
        // can safely leave it queued for a later pass; the same drop in a full pass puts it before
        // the staff.
        QTest::newRow("dropped before the write, the room's pass keeps it queued")
            << true << "GET" << read << FakeDudidirService::dropped() << false << "pending 1 -" << closed;
        QTest::newRow("dropped after the write, the room's pass")
            << true << "POST" << checkInPath << FakeDudidirService::dropped() << true << "attention 1 true"
            << closed;
    }

    void aFailedDeliveryWaitsForAttention() {
        QFETCH(bool, attendanceOnly);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(Reply, reply);
        QFETCH(bool, applied);
        QFETCH(QString, expected);
        QFETCH(QString, message);

        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        // The start at time 20 belongs to the same audition as the check-in at 10, while the done
        // at 15 belongs to another. One failure can therefore show both rules at once: later work
        // for the same audition waits, and work for a different audition goes on.
        const Operation checkIn = roomAction(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10);
        const Operation start = roomAction(QStringLiteral("a-scheduled"), QStringLiteral("start"), 20);
        const Operation done = roomAction(QStringLiteral("a-room"), QStringLiteral("done"), 15);
        // Recorded before the check-in was queued, so only the failure in this pass holds it back: takes go
        // after all other work.
        workspace.takes = {Take(QStringLiteral("t-1"), production, QStringLiteral("a-scheduled"),
                                QStringLiteral("First a-scheduled Last"), QStringLiteral("Role"), 1, 10,
                                QStringLiteral("t-1.mov"), QStringLiteral("t-1"))};
        Operation take = operation(QStringLiteral("a-scheduled"), QStringLiteral("take"), 5);
        take.entityId = QStringLiteral("t-1");
        workspace.operations = {take, checkIn, start, done};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        auditions.answer(method.toLatin1(), path, reply, applied);
        DudidirStore &store = harness.startSignedIn(workspace);

        runTask(store.sync(attendanceOnly));

        const Operation &failed = find(*store.workspace(), checkIn.id);
        // The expected text holds only the state, attempts and mark, so just that many leading
        // characters are compared. "attention 1 false" is 17 characters long, and the message
        // after it is checked on its own in the next line.
        QCOMPARE(describe(failed).left(expected.size()), expected);
        QCOMPARE(failed.message, message);
        // The same audition's later action and its take wait for the next pass, never tried in this one.
        // Another audition's work goes on.
        QCOMPARE(describe(find(*store.workspace(), start.id)),
                 QStringLiteral("pending 0 - Saved on this device"));
        QCOMPARE(describe(find(*store.workspace(), take.id)),
                 QStringLiteral("pending 0 - Saved on this device"));
        QVERIFY(!auditions.writes().contains("POST /api/session-sheets/start/a-scheduled"));
        QCOMPARE(find(*store.workspace(), done.id).state, Delivery::accepted);
        // The three are the failed check-in, the start and the take; the action for a-room was
        // accepted. The pass itself reached the service, so a failed item raises no alert and does
        // not turn the room's connection line to offline.
        QCOMPARE(store.notice(), QStringLiteral("Sync finished. 3 items remain on this device."));
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.roomConnection(), QStringLiteral("Saved session"));
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    void aWriteWhoseReplyWasLostIsSettledByTheService_data() {
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("connections closed after each reply") << false;
        // The reads before each write leave connections open that the writes must not use.
        QTest::newRow("connections kept alive") << true;
    }

    // Goes through the whole recovery of a lost reply: the first pass leaves both items in doubt,
    // retry queues them again with the mark kept, the second pass asks the service, and the staff
    // settle what it cannot decide. The two items end differently because an audition shows
    // whether somebody is checked in, but not which stored evaluation came from this device.
    void aWriteWhoseReplyWasLostIsSettledByTheService() {
        QFETCH(bool, keepAlive);
        const FixedClock clock;
        StoreHarness harness;
        harness.service.setKeepAlive(keepAlive);
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.evaluations = {evaluation()};
        const Operation checkIn = operation(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10);
        Operation feedback = operation(QStringLiteral("a-waiting"), QStringLiteral("feedback"), 11);
        feedback.entityId = QStringLiteral("e-1");
        workspace.operations = {checkIn, feedback};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        // Both writes reach the service, but the connection drops before the reply.
        auditions.answer("POST", checkInPath, FakeDudidirService::dropped(), true);
        auditions.answer("POST", "/api/auditions/a-waiting/feedback", FakeDudidirService::dropped(), true);
        DudidirStore &store = harness.startSignedIn(workspace);

        runTask(store.sync(false));
        // Each write went out once: the lost reply is not followed by a second copy of the request.
        QCOMPARE(auditions.writes(), QStringList({"POST " + checkInPath,
                                                  QStringLiteral("POST /api/auditions/a-waiting/feedback")}));
        QVERIFY(
            describe(find(*store.workspace(), checkIn.id)).startsWith(QStringLiteral("attention 1 true ")));
        QVERIFY(
            describe(find(*store.workspace(), feedback.id)).startsWith(QStringLiteral("attention 1 true ")));
        QCOMPARE(store.notice(), QStringLiteral("Sync finished. 2 items remain on this device."));
        QVERIFY(StoreHarness::savedAsPublished(store));

        // The staff retry both; the next pass asks the service first and writes nothing again.
        auditions.clearAnswers();
        // The scripted drops are gone and the first pass's requests no longer count, so the empty
        // list of writes further down speaks for the second pass alone.
        harness.service.clearLog();
        store.retry(checkIn.id);
        store.retry(feedback.id);
        // Retry does not count as an attempt and does not clear the mark. Clearing it would let
        // the next pass treat the item as never sent, and an evaluation could then be stored
        // twice.
        QCOMPARE(describe(find(*store.workspace(), checkIn.id)),
                 QStringLiteral("pending 1 true Queued for verification"));
        QVERIFY(StoreHarness::savedAsPublished(store));
        runTask(store.sync(false));

        QCOMPARE(auditions.writes(), QStringList());
        QCOMPARE(describe(find(*store.workspace(), checkIn.id)),
                 QStringLiteral("accepted 2 true Accepted by ORV"));
        // An evaluation without the service's id cannot tell a lost reply from a lost write: the staff
        // choose.
        QCOMPARE(describe(find(*store.workspace(), feedback.id)),
                 "attention 2 true " + interruptedEvaluation);
        QVERIFY(StoreHarness::savedAsPublished(store));

        const QList<ResolutionChoice> choices = runTask(store.resolutionChoices(feedback.id));
        // Ends the test before first() is called, which must not be used on an empty list.
        QVERIFY(!choices.isEmpty());
        runTask(store.resolve(feedback.id, choices.first().id));
        const Operation &matched = find(*store.workspace(), feedback.id);
        // Matching sends nothing for delivery, so the attempts stay at 2 from the two passes. The
        // chosen id is stored on both the operation and the evaluation, and nothing is left
        // pending.
        QCOMPARE(describe(matched), "accepted 2 true Matched to the ORV evaluation you selected");
        QCOMPARE(matched.serverId, choices.first().id);
        QCOMPARE(store.workspace()->evaluations.first().serverId, choices.first().id);
        QCOMPARE(store.pendingCount(), 0);
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // Work in attention waits for the staff: the next pass neither sends it again nor lets the same
    // audition's later room actions overtake it, though the service would now take them all.
    void workInAttentionWaitsForTheStaff() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        const Operation checkIn = roomAction(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10);
        const Operation start = roomAction(QStringLiteral("a-scheduled"), QStringLiteral("start"), 20);
        const Operation done = roomAction(QStringLiteral("a-room"), QStringLiteral("done"), 15);
        workspace.operations = {checkIn, start, done};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        const QString taken = QStringLiteral("Already checked in on another device.");
        auditions.answer("POST", checkInPath, refusal(409, taken));
        DudidirStore &store = harness.startSignedIn(workspace);
        runTask(store.sync(false));
        // A copy and not a reference, because two more passes follow and the whole operation is
        // compared with this earlier state after each of them.
        const Operation failed = find(*store.workspace(), checkIn.id);
        QCOMPARE(describe(failed), "attention 1 false " + taken);

        // Later passes, the service now taking everything: they admit the account and send nothing.
        auditions.clearAnswers();
        harness.service.clearLog();
        for (const bool attendanceOnly : {false, true}) {
            runTask(store.sync(attendanceOnly));
            QCOMPARE(find(*store.workspace(), checkIn.id), failed);
            QCOMPARE(describe(find(*store.workspace(), start.id)),
                     QStringLiteral("pending 0 - Saved on this device"));
        }
        // One admission for each of the two later passes. With no audition read or written beside
        // it, this shows that the passes did run and found nothing they were allowed to send.
        QCOMPARE(harness.service.requests("GET", "/api/auth/me").size(), 2);
        QCOMPARE(auditions.reads(), QStringList());
        QCOMPARE(auditions.writes(), QStringList());
        QCOMPARE(store.notice(), QStringLiteral("Sync finished. 2 items remain on this device."));
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // The client is reset while a delivery is under way (the sign-in is started again), and the service
    // still takes the write: the result belongs to no session any more. The operation stays as the reset
    // found it, keeps no service id, and the pass claims nothing.
    void aDeliveryAcceptedAfterAResetIsDropped_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a check-in") << "checkIn";
        QTest::newRow("an evaluation, whose service id is dropped too") << "feedback";
    }

    // The operation for a-room stands behind the interrupted one to show that the pass stops as a
    // whole. It is neither read nor given an attempt, although nothing is wrong with it.
    void aDeliveryAcceptedAfterAResetIsDropped() {
        QFETCH(QString, kind);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.evaluations = {evaluation()};
        Operation delivered = operation(kind == QLatin1String("feedback") ? QStringLiteral("a-waiting")
                                                                          : QStringLiteral("a-scheduled"),
                                        kind, 10);
        if (kind == QLatin1String("feedback"))
            delivered.entityId = QStringLiteral("e-1");
        const Operation later = operation(QStringLiteral("a-room"), QStringLiteral("done"), 15);
        workspace.operations = {delivered, later};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        DudidirStore &store = harness.startSignedIn(workspace);
        const QString notice = store.notice();
        bool reset = false;
        connect(&store, &DudidirStore::workspaceChanged, &store, [&] {
            // Fires at the moment the write is marked as started, just before the outcome is
            // known. The test is whether the mark has a value at all, not whether that value is
            // true. The flag is set before restartSignIn() so that a further change signal from
            // that call cannot start a second reset.
            if (!reset && store.workspace() && find(*store.workspace(), delivered.id).writeStarted) {
                reset = true;
                store.restartSignIn();
            }
        });

        runTask(store.sync(false));

        QVERIFY(reset);
        // The sign-in changed under the pass, so it ends with the error for that and leaves the
        // earlier notice in place. A notice of a finished sync would claim a result for a session
        // that is over.
        QCOMPARE(store.error(), std::optional(DudidirError::changed().errorDescription()));
        QCOMPARE(store.notice(), notice);
        QVERIFY(!store.syncing());
        const Operation &left = find(*store.workspace(), delivered.id);
        QCOMPARE(describe(left), QStringLiteral("sending 1 true Sending to ORV"));
        QCOMPARE(left.serverId, std::nullopt);
        QCOMPARE(store.workspace()->evaluations.first().serverId, std::nullopt);
        QCOMPARE(describe(find(*store.workspace(), later.id)),
                 QStringLiteral("pending 0 - Saved on this device"));
        QVERIFY(!auditions.reads().contains(QStringLiteral("a-room")));
        // Saved as the reset found it: a restart offers it for verification with the service.
        QCOMPARE(describe(find(*StoreHarness::saved(), delivered.id)), "pending 1 true " + interrupted);
    }

    // Real failures of the connection, each as a person meets it: in the alert after a sync, and in the line
    // of the queued work the failure held back.
    void aFailedConnectionReadsAsASentence_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("alert");
        QTest::newRow("reply dropped") << "dropped" << closed;
        QTest::newRow("connection refused")
            << "refused"
            << "There is no connection to ORV. Check the network connection and try again.";
        QTest::newRow("untrusted certificate") << "tls"
                                               << "The secure connection to ORV could not be checked. Make "
                                                  "sure the date and time of this computer "
                                                  "are right, or try another network.";
    }

    // The three faults hit the admission, the first request of a pass, so the queue is not reached
    // and the sentence shows up as the store's error. Only the dropped connection is then repeated
    // one step later, to see the same sentence on the queued item.
    void aFailedConnectionReadsAsASentence() {
        QFETCH(QString, fault);
        QFETCH(QString, alert);

        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        const Operation checkIn = roomAction(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10);
        workspace.operations = {checkIn};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        DudidirStore &store = harness.startSignedIn(workspace);
        // What the start asked for is done, and no kept connection outlives the change of fault.
        harness.settle();
        harness.network->reset();
        if (fault == QLatin1String("dropped")) {
            harness.service.on("GET", "/api/auth/me", FakeDudidirService::dropped());
        } else if (fault == QLatin1String("refused")) {
            // A port that was just free: nothing listens there.
            QTcpServer listener;
            QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
            const quint16 port = listener.serverPort();
            listener.close();
            harness.network->routeHost(DudidirEnvironment::apiHost, port);
        } else {
            // The system's trust alone, which knows nothing of the test service's certificate.
            harness.network->trustCertificates(QString());
        }

        runTask(store.sync(false));
        QCOMPARE(store.error(), alert);

        if (fault == QLatin1String("dropped")) {
            // The service is back, but the audition's reply is lost: the queued line tells so.
            harness.serveAccount(owner, workspace.productions);
            auditions.answer("GET", QStringLiteral("/api/auditions/a-scheduled"),
                             FakeDudidirService::dropped(), false);
            // Removes the alert of the first pass, so that the check for library words at the end
            // sees only what the second pass leaves.
            store.setError(std::nullopt);
            runTask(store.sync(false));
            QCOMPARE(find(*store.workspace(), checkIn.id).message, closed);
        }
        for (const Operation &queued : store.workspace()->operations)
            QVERIFY2(!speaksLibrary(queued.message), qPrintable(queued.message));
        QVERIFY2(!speaksLibrary(store.error().value_or(QString())), qPrintable(*store.error()));
        QVERIFY2(!speaksLibrary(store.notice()), qPrintable(store.notice()));
    }

    void theRoomsPassWithoutTheServiceLeavesTheQueue_data() {
        QTest::addColumn<Reply>("admission");
        QTest::addColumn<bool>("revoked");
        QTest::newRow("connection dropped") << FakeDudidirService::dropped() << false;
        QTest::newRow("service error") << refusal(503, QStringLiteral("Down for maintenance.")) << false;
        QTest::newRow("lost sign-in") << refusal(401, QStringLiteral("Your session has ended.")) << true;
    }

    // The room's pass is not started by a person, so a service that is away gives no alert: the
    // connection line turns to offline and the saved workspace stays exactly as it was. Only the
    // 401 is treated as final. It locks the workspace and shows the reason, but the queued
    // operations stay in the saved copy.
    void theRoomsPassWithoutTheServiceLeavesTheQueue() {
        QFETCH(Reply, admission);
        QFETCH(bool, revoked);

        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.operations = {roomAction(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10)};
        DudidirStore &store = harness.startSignedIn(workspace);
        // Scripted after the start, which itself needs a working sign-in. The saved workspace and
        // the notice are also taken at this point, so changes made by the start are not mistaken
        // for changes made by the pass.
        harness.service.on("GET", "/api/auth/me", admission);
        const std::optional<Workspace> before = StoreHarness::saved();
        const QString notice = store.notice();

        runTask(store.sync(true));

        QVERIFY(harness.service.requests("GET", "/api/auditions/a-scheduled").isEmpty());
        QCOMPARE(store.notice(), notice);
        QVERIFY(!store.syncing());
        if (revoked) {
            QVERIFY(!store.workspace());
            QCOMPARE(store.error(), QStringLiteral("Your session has ended."));
            QCOMPARE(store.roomConnection(), QStringLiteral("Saved session"));
            QCOMPARE(StoreHarness::saved()->accessRevoked, true);
            QCOMPARE(StoreHarness::saved()->operations, before->operations);
        } else {
            QCOMPARE(store.error(), std::nullopt);
            QCOMPARE(store.roomConnection(), offline);
            QVERIFY(*StoreHarness::saved() == *before);
            QVERIFY(StoreHarness::savedAsPublished(store));
        }
    }

    // The two items that must be passed over are older than the check-in, so they would go first
    // if age alone decided. The one for a-room is an attendance action too, but without autoSync
    // it has to wait for a full pass.
    void theRoomsPassSendsOnlyWaitingAttendance() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.evaluations = {evaluation()};
        Operation feedback = operation(QStringLiteral("a-waiting"), QStringLiteral("feedback"), 1);
        feedback.entityId = QStringLiteral("e-1");
        const Operation manual = operation(QStringLiteral("a-room"), QStringLiteral("done"), 2);
        const Operation checkIn = roomAction(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 3);
        workspace.operations = {feedback, manual, checkIn};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        DudidirStore &store = harness.startSignedIn(workspace);

        runTask(store.sync(true));

        QCOMPARE(auditions.reads(), QStringList{"a-scheduled"});
        QCOMPARE(find(*store.workspace(), checkIn.id).state, Delivery::accepted);
        // The whole operation is compared, so even a counted attempt or a changed message on a
        // skipped item would fail the test.
        QCOMPARE(find(*store.workspace(), feedback.id), feedback);
        QCOMPARE(find(*store.workspace(), manual.id), manual);
        QCOMPARE(store.notice(), QStringLiteral("Sync finished. 2 items remain on this device."));
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    void aPassDoesNotStartWhileOtherWorkRuns_data() {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("another pass") << "syncing";
        QTest::newRow("a long operation") << "busy";
        QTest::newRow("paused") << "pauseSync";
        QTest::newRow("recording") << "isRecording";
        QTest::newRow("a rehearsal") << "rehearsal";
    }

    // Both kinds of pass are tried against each blocker, and neither may send a single request,
    // not even the admission. Rehearsal is the one case that explains itself in the notice; the
    // others leave the notice and the error untouched.
    void aPassDoesNotStartWhileOtherWorkRuns() {
        QFETCH(QString, blocker);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.rehearsal = blocker == QLatin1String("rehearsal");
        workspace.operations = {roomAction(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10)};
        DudidirStore &store = harness.startSignedIn(workspace);
        StoreHarness::raise(store, blocker);
        const QString notice = store.notice();
        harness.service.clearLog();

        runTask(store.sync(false));
        runTask(store.sync(true));

        QVERIFY(harness.service.requests().isEmpty());
        QCOMPARE(store.notice(), blocker == QLatin1String("rehearsal")
                                     ? QStringLiteral("Rehearsal changes stay on this device. They are never "
                                                      "sent to ORV.")
                                     : notice);
        // A pass that is turned away must leave the flag as it found it. Clearing it on the way
        // out would declare the other pass finished while that one is still running.
        QCOMPARE(store.syncing(), blocker == QLatin1String("syncing"));
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.workspace()->operations.first().state, Delivery::pending);
    }

    void aPassEndedByALockClaimsNoSuccess_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("the service ends the sign-in") << true;
        QTest::newRow("the access loop locks between two operations") << false;
    }

    // Both rows lock the workspace after the first operation, once through a 401 on its write and
    // once from outside after it was accepted. What was known at that moment has to be saved
    // before the workspace goes, and the second operation must not be begun.
    void aPassEndedByALockClaimsNoSuccess() {
        QFETCH(bool, refused);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        const Operation checkIn = operation(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 10);
        const Operation done = operation(QStringLiteral("a-room"), QStringLiteral("done"), 15);
        workspace.operations = {checkIn, done};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        const QString ended = QStringLiteral("Your session has ended.");
        if (refused)
            auditions.answer("POST", checkInPath, refusal(401, ended));
        DudidirStore &store = harness.startSignedIn(workspace);
        const QString before = store.notice();
        bool locked = false;
        if (!refused) {
            connect(&store, &DudidirStore::workspaceChanged, &store, [&] {
                // The lock takes the published workspace away, so the pointer is checked before it
                // is searched. The flag keeps later change signals from locking a second time.
                if (!locked && store.workspace() &&
                    find(*store.workspace(), checkIn.id).state == Delivery::accepted) {
                    locked = true;
                    store.revokeAccess();
                }
            });
        }

        runTask(store.sync(false));

        QVERIFY(!store.workspace());
        QCOMPARE(store.notice(), before);
        QVERIFY(!store.syncing());
        // Only the service's refusal brings a text to show. The lock from outside leaves the error
        // empty, and neither way may put up a notice of success.
        QCOMPARE(store.error(), refused ? std::optional(ended) : std::nullopt);
        QVERIFY(!StoreHarness::hasItem(QStringLiteral("refresh")));
        QCOMPARE(auditions.reads(), QStringList{"a-scheduled"});
        const std::optional<Workspace> saved = StoreHarness::saved();
        QCOMPARE(saved->accessRevoked, true);
        // A 401 is a definite refusal like a 409, so the mark becomes false and the item needs
        // attention. In the other row the acceptance was already known, and the lock must not lose
        // it.
        QCOMPARE(describe(find(*saved, checkIn.id)),
                 refused ? "attention 1 false " + ended : QStringLiteral("accepted 1 true Accepted by ORV"));
        QCOMPARE(describe(find(*saved, done.id)), QStringLiteral("pending 0 - Saved on this device"));
    }

    void retryQueuesOnlyWorkInAttention_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in attention") << int(Delivery::attention) << "op"
                                      << "pending 2 true Queued for verification";
        QTest::newRow("accepted stays accepted") << int(Delivery::accepted) << "op"
                                                 << "accepted 2 true Accepted by ORV";
        QTest::newRow("pending stays as it is") << int(Delivery::pending) << "op"
                                                << "pending 2 true Accepted by ORV";
        QTest::newRow("no such operation") << int(Delivery::attention) << "other"
                                           << "attention 2 true Accepted by ORV";
    }

    // Retry may change an operation only when the id matches and the state is attention; then it
    // becomes pending with a new message. In the other rows it leaves the operation alone, but the
    // workspace is saved and its last-open time moves on all the same.
    void retryQueuesOnlyWorkInAttention() {
        QFETCH(int, state);
        QFETCH(QString, id);
        QFETCH(QString, expected);

        // The clock is set by hand because the time has to move during the test: the start happens
        // at now and the retry 60 seconds later, so the last-open time shows which of the two
        // saved last.
        Clock::set([] { return WorkspaceFixture::now; });
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        Operation queued = operation(QStringLiteral("a-done"), QStringLiteral("done"), 3, Delivery(state));
        queued.id = QStringLiteral("op");
        queued.attempts = 2;
        queued.writeStarted = true;
        // The same message is used for every state, even where it does not fit, so that it works
        // as a marker: it survives in each row in which retry must leave the operation alone.
        queued.message = QStringLiteral("Accepted by ORV");
        queued.serverId = QStringLiteral("srv-1");
        workspace.operations = {queued};
        DudidirStore &store = harness.startSignedIn(workspace);
        Clock::set([] { return WorkspaceFixture::now + 60; });

        store.retry(id);
        // Stands before the comparisons because a failed QCOMPARE returns from the function at
        // once. Placed after them, a failure here would leave the set time in force for the tests
        // that follow.
        Clock::reset();

        QCOMPARE(describe(store.workspace()->operations.first()), expected);
        QCOMPARE(store.workspace()->operations.first().serverId, QStringLiteral("srv-1"));
        // Saved all the same, with the new last-open time.
        QCOMPARE(store.workspace()->lastOpenedAt, WorkspaceFixture::now + 60);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(StoreHarness::savedAsPublished(store));
    }

    // With no workspace open there is nothing to queue, and retry answers with the text of the
    // lock instead of failing in silence.
    void retryWithoutAWorkspaceShowsTheLock() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        store.retry(QStringLiteral("op"));
        QCOMPARE(store.error(), expiredText);
    }

    // The outcome column holds "ok", a short word for the kind of error, or the text of the error
    // itself. A status of 200 means that no reply is scripted and the fake audition answers,
    // offering the single evaluation fb-9. That makes fb-8 the id of an item which is not on
    // offer.
    void resolution_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<QString>("call"); // "choices", "match" or "separate"
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<int>("serviceStatus");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("alert");

        const int attention = int(Delivery::attention);
        const int pending = int(Delivery::pending);
        const QString unchanged = "attention 1 true " + interruptedEvaluation;
        QTest::newRow("choices of pending work are not asked for")
            << pending << false << "choices"
            << "" << 200 << "scope"
            << "pending 1 true " + interruptedEvaluation << "";
        QTest::newRow("choices the service cannot list")
            << attention << false << "choices"
            << "" << 500 << "refused" << unchanged << "Try later.";
        QTest::newRow("matching while a pass runs")
            << attention << true << "match"
            << "fb-9" << 200 << "Wait for sync to finish." << unchanged << "";
        QTest::newRow("separate while a pass runs")
            << attention << true << "separate"
            << "" << 200 << "Wait for sync to finish." << unchanged << "";
        QTest::newRow("matching an item the service no longer offers")
            << attention << false << "match"
            << "fb-8" << 200 << "That evaluation changed. Refresh before matching it." << unchanged << "";
        QTest::newRow("matching") << attention << false << "match"
                                  << "fb-9" << 200 << "ok"
                                  << "accepted 1 true Matched to the ORV evaluation you selected"
                                  << "";
        // Choosing to send separately is the staff's decision that no earlier copy counts. The
        // mark goes from true to false and the item back to pending, so that the next pass may
        // write it and does not stop at the interrupted request again.
        QTest::newRow("sending separately") << attention << false << "separate"
                                            << "" << 200 << "ok"
                                            << "pending 1 false You chose to send this as a separate item"
                                            << "";
        QTest::newRow("sending pending work separately") << pending << false << "separate"
                                                         << "" << 200 << "scope"
                                                         << "pending 1 true " + interruptedEvaluation << "";
    }

    void resolution() {
        QFETCH(int, state);
        QFETCH(bool, syncing);
        QFETCH(QString, call);
        QFETCH(QString, serverId);
        QFETCH(int, serviceStatus);
        QFETCH(QString, outcome);
        QFETCH(QString, after);
        QFETCH(QString, alert);

        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.evaluations = {evaluation()};
        Operation feedback =
            operation(QStringLiteral("a-waiting"), QStringLiteral("feedback"), 1, Delivery(state));
        feedback.entityId = QStringLiteral("e-1");
        // One attempt with the write started and the interrupted message is what a lost reply
        // leaves behind, so the table can begin at the staff's decision without running a pass
        // first.
        feedback.attempts = 1;
        feedback.writeStarted = true;
        feedback.message = interruptedEvaluation;
        workspace.operations = {feedback};
        FakeAuditions auditions(harness.service, owner);
        auditions.addRoster(workspace);
        // This evaluation has the same owner, rating, notes and strength as the local e-1, so it
        // is a fitting candidate for the request whose reply was lost.
        auditions.audition(QStringLiteral("a-waiting"))
            .insert("feedback", QJsonArray{QJsonObject{{"id", "fb-9"},
                                                       {"userId", owner},
                                                       {"rating", 4},
                                                       {"notes", "Warm"},
                                                       {"strengths", QJsonArray{"Voice"}},
                                                       {"category", "PERFORMANCE"},
                                                       {"createdAt", "2026-03-04T09:55:00Z"}}});
        if (serviceStatus != 200)
            auditions.answer("GET", "/api/auditions/a-waiting",
                             refusal(serviceStatus, QStringLiteral("Try later.")));
        DudidirStore &store = harness.startSignedIn(workspace);
        // Raised after the start, so only the calls under test see a pass in progress. No pass
        // really runs; the flag alone has to be enough to turn the decision away.
        store.setSyncing(syncing);
        harness.service.clearLog();

        const QString result = WorkspaceFixture::outcome([&] {
            if (call == QLatin1String("choices")) {
                const QList<ResolutionChoice> choices = runTask(store.resolutionChoices(feedback.id));
                // Inside the lambda a failed comparison returns from the lambda only. The failure
                // is still recorded, but the checks after the call go on running.
                QCOMPARE(choices.size(), 1);
                QCOMPARE(choices.first().id, QStringLiteral("fb-9"));
                QCOMPARE(choices.first().createdAt, QStringLiteral("2026-03-04T09:55:00Z"));
            } else {
                // An id matches the operation to that evaluation on the service; no id means that
                // it is to be sent as a separate item.
                runTask(store.resolve(feedback.id, call == QLatin1String("match") ? std::optional(serverId)
                                                                                  : std::nullopt));
            }
        });

        QCOMPARE(result, outcome);
        QCOMPARE(describe(store.workspace()->operations.first()), after);
        // A service id is expected only after a match that went through, and then on the operation
        // and the evaluation alike. For a failed match such as fb-8, both must still be without
        // one.
        const std::optional<QString> matched =
            outcome == QLatin1String("ok") && call == QLatin1String("match") ? std::optional(serverId)
                                                                             : std::nullopt;
        QCOMPARE(store.workspace()->operations.first().serverId, matched);
        QCOMPARE(store.workspace()->evaluations.first().serverId, matched);
        QCOMPARE(store.error(), alert.isEmpty() ? std::nullopt : std::optional(alert));
        // These calls have to be turned away on local grounds alone, before the service is asked.
        // The refusal of fb-8 is different: it can only be known after the audition has been read,
        // so it is left out here.
        if (outcome == QLatin1String("scope") || syncing)
            QVERIFY(auditions.reads().isEmpty());
        QVERIFY(StoreHarness::savedAsPublished(store));
    }
};

// Supplies main(), which creates the application object and runs the slots of the class. As the
// class uses Q_OBJECT inside a source file, the code that moc generates for it has to be included
// below; without it the program would not link.
QTEST_MAIN(TstAppStoreSync)
#include "tst_app_store_sync.moc"
