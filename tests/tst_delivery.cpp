/*
 * Runs queued attendance events, evaluations and takes through DudidirAPI::deliver against a fake
 * service, checking what is written, what is refused and which sentence comes back. A typical test
 * registers the audition reply and the write routes, adjusts the workspace, then compares the
 * named outcome with the requests the service logged. Delivery reads the audition, decides from
 * it, calls the before-write callback and then sends the write, so the callback's count shows how
 * far a delivery got. Qt Test runs init() and cleanup() around each data row, so rows share no
 * service, vault or counts.
 */
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "Instant.h"
#include "NetworkError.h"
#include "SignedInService.h"
#include "TestSupport.h"
#include "Text.h"
#include "Vault.h"
#include "WorkspaceFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace WorkspaceFixture;

namespace {

// The request paths in the tests spell this id out as "a-waiting", so a change here must be made
// there too.
const QString audition = QStringLiteral("a-waiting");
// Compared word for word with what delivery reports, and also used in the attendance rows to mark
// those that must end without a write.
const QString changedSentence =
    QStringLiteral("The audition changed on ORV. Review this attendance event before applying it.");

// An event that has not happened is left out of the reply rather than sent as an empty time. The
// dudidirId becomes part of the no-show path, /api/castings/casting-7/auditions/a-waiting.
QJsonObject auditionReply(const QString &status, bool checkedIn, bool checkedOut) {
    QJsonObject reply{{"id", audition}, {"status", status}, {"dudidirId", "casting-7"}};
    if (checkedIn)
        reply.insert("checkinTime", "2026-03-04T09:50:00Z");
    if (checkedOut)
        reply.insert("checkoutTime", "2026-03-04T09:55:00Z");
    return reply;
}

} // namespace

class DeliveryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void attendance_data();
    void attendance();
    void noShowNeedsTheCastingId_data();
    void noShowNeedsTheCastingId();

    void evaluation_data();
    void evaluation();

    void take_data();
    void take();
    void aTakeWhoseUploadReplyIsLostIsUploadedOnce();

    void refusedBeforeAnyRequest_data();
    void refusedBeforeAnyRequest();
    void auditionReadMustNameTheOperationsAudition();
    void failingBeforeWriteWritesNothing();
    void refusedWriteCarriesItsStatus();
    void unknownKindWritesNothing();

private:
    // Delivers and names the outcome like WorkspaceFixture::outcome, with the result appended after "ok".
    QString deliver(const Operation &operation);
    // Counts the calls and what the service had received at each.
    DudidirAPI::BeforeWrite beforeWrite();
    // A take of the audition sealed in the vault from these bytes, and held by the workspace.
    Take sealTake(const QByteArray &movie);

    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<SignedInService> m_online;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Vault> m_vault;
    Workspace m_workspace;
    // Stays 0 when delivery stops before the point of writing, and is 1 after a write was
    // attempted once, even if that write then failed.
    int m_beforeWrites = 0;
    // Writes the service had received each time beforeWrite ran: all must be zero.
    QList<int> m_writesBeforeWrite;
};

void DeliveryTest::init() {
    m_clock = std::make_unique<FixedClock>();
    m_online = std::make_unique<SignedInService>();
    m_folder = std::make_unique<QTemporaryDir>();
    // The vault keeps its files in the temporary folder, so the folder has to exist first.
    m_vault = std::make_unique<Vault>(owner, m_folder->path(), QByteArray(32, 'k'));
    m_workspace = workspace();
    m_beforeWrites = 0;
    m_writesBeforeWrite.clear();
}

// Because this runs after each test, the check on earlier writes covers the tests that pass
// beforeWrite() without their having to repeat it.
void DeliveryTest::cleanup() {
    // The store marks the operation write-started in beforeWrite: nothing may have been written by then.
    for (const int writes : std::as_const(m_writesBeforeWrite))
        QCOMPARE(writes, 0);
    // Torn down in the reverse order of init(): the vault goes before the folder that holds its
    // files.
    m_vault.reset();
    m_folder.reset();
    m_online.reset();
    m_clock.reset();
}

// The callback holds a pointer to this test object and looks at the service at the moment delivery
// calls it, not when the callback is made.
DudidirAPI::BeforeWrite DeliveryTest::beforeWrite() {
    return [this] {
        m_writesBeforeWrite.append(int(m_online->writes().size()));
        ++m_beforeWrites;
    };
}

// Writes the bytes to a plain file, has the vault encrypt it under the take's id, and makes the
// take the workspace's single one, replacing any it held.
Take DeliveryTest::sealTake(const QByteArray &movie) {
    const QString source = m_folder->path() + QStringLiteral("/capture.mov");
    QFile file(source);
    // A helper that returns a value cannot use QVERIFY, whose bare return would not compile here,
    // so a failed or short write aborts the run instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(movie) != movie.size())
        qFatal("The test movie could not be written.");
    // Closing flushes the buffered bytes; without it the vault could read a file that is still
    // incomplete.
    file.close();
    // The file name dudidir-T.mov is the one take_data() places in the service's submissions. If
    // the two differ, the rows that should find the take no longer do.
    Take take(Text::newUuid(), production, audition, QStringLiteral("First Last"), QStringLiteral("Role"), 1,
              4, QStringLiteral("dudidir-T.mov"), QString());
    // The take has to carry the same name that the encrypted file is stored under in the next
    // step.
    take.encryptedName = take.id;
    m_vault->encryptMedia(source, take.id);
    m_workspace.takes = {take};
    return take;
}

// A new evaluation gives "ok feedback-9", an attendance event, which has no reference, gives plain
// "ok", and a failure gives the name or sentence from outcome().
QString DeliveryTest::deliver(const Operation &operation) {
    std::optional<QString> result;
    // If delivery throws, the assignment to result never happens and outcome() alone supplies the
    // text.
    const QString named = outcome(
        [&] { result = runTask(m_online->api.deliver(operation, m_workspace, *m_vault, beforeWrite())); });
    return named == QLatin1String("ok") && result ? named + QLatin1Char(' ') + *result : named;
}

void DeliveryTest::attendance_data() {
    // Every other row reads the audition wrapped in "data": both forms mean the same.
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("checkedIn");
    QTest::addColumn<bool>("checkedOut");
    // Seconds between queueing and now; attendance() subtracts it from now to get the operation's
    // time.
    QTest::addColumn<double>("age");
    // "applied", the changed sentence, or "METHOD path" of the write.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QJsonObject>("body");

    // The first row is wrapped, the second is not, and so on. Inserting a row flips the form for
    // the rows below it.
    int rows = 0;
    const auto row = [&rows](const char *name) -> QTestData & {
        return QTest::newRow(name) << (rows++ % 2 == 0);
    };

    const QString sched = QStringLiteral("SCHEDULED");
    // Belongs to the rows with age 61.0: the time in the body must be the moment of queueing, not
    // of delivery. Change both together.
    const QString queued = formatInstant(now - 61);
    const QString checkIn = QStringLiteral("POST /api/session-sheets/staff-checkin/a-waiting");

    // Rows 1 to 4: the service already shows the event.
    row("1 check-in already recorded")
        << "checkIn" << sched << true << false << 0.0 << "applied" << QJsonObject();
    // Here the status settles it: IN_PROGRESS means that the start has already arrived.
    row("2 start while in progress") << "start"
                                     << "IN_PROGRESS" << true << false << 0.0 << "applied" << QJsonObject();
    row("3 done after check-out") << "done"
                                  << "COMPLETED" << true << true << 0.0 << "applied" << QJsonObject();
    // The status still says SCHEDULED, so the check-out time alone is enough to count the sign-out
    // as done.
    row("3 sign-out after check-out")
        << "signOut" << sched << true << true << 0.0 << "applied" << QJsonObject();
    row("4 no-show already") << "noShow"
                             << "NO_SHOW" << false << false << 0.0 << "applied" << QJsonObject();
    // Rows 5 to 9: the event no longer fits.
    row("5 check-in after check-out")
        << "checkIn" << sched << false << true << 0.0 << changedSentence << QJsonObject();
    // The check-in would allow a start, but the check-out time rules it out.
    row("5 start after check-out") << "start" << sched << true << true << 0.0 << changedSentence
                                   << QJsonObject();
    row("6 check-in after a callback")
        << "checkIn"
        << "CALLBACK" << false << false << 0.0 << changedSentence << QJsonObject();
    row("6 no-show of a cancelled audition")
        << "noShow"
        << "CANCELLED" << false << false << 0.0 << changedSentence << QJsonObject();
    // Someone who has checked in cannot be a no-show, although the status is still SCHEDULED.
    row("7 no-show after check-in") << "noShow" << sched << true << false << 0.0 << changedSentence
                                    << QJsonObject();
    row("8 start without check-in") << "start" << sched << false << false << 0.0 << changedSentence
                                    << QJsonObject();
    // Even with the status IN_PROGRESS, done needs a recorded check-in.
    row("8 done without check-in") << "done"
                                   << "IN_PROGRESS" << false << false << 0.0 << changedSentence
                                   << QJsonObject();
    row("8 sign-out without check-in")
        << "signOut" << sched << false << false << 0.0 << changedSentence << QJsonObject();
    // No check-out time is present, so it is the COMPLETED status that rules the start out.
    row("9 start after completion") << "start"
                                    << "COMPLETED" << true << false << 0.0 << changedSentence
                                    << QJsonObject();
    // Row 10: the write, with the event time only for operations queued more than a minute ago.
    row("check-in 30 s old") << "checkIn" << sched << false << false << 30.0 << checkIn
                             << QJsonObject{{"sendConfirmation", true}};
    // The limit is exclusive: at exactly 60 s the event still counts as fresh and the body has no
    // offlineSync or time.
    row("check-in exactly 60 s old") << "checkIn" << sched << false << false << 60.0 << checkIn
                                     << QJsonObject{{"sendConfirmation", true}};
    // One second later the event counts as late: the body gains offlineSync and the queued time,
    // while the confirmation is still sent.
    row("check-in 61 s old") << "checkIn" << sched << false << false << 61.0 << checkIn
                             << QJsonObject{{"offlineSync", true},
                                            {"checkinTime", queued},
                                            {"sendConfirmation", true}};
    // The operation asks for a confirmation as the other check-ins do, yet at 121 s it is turned
    // off. These rows place the cutoff somewhere between 61 s and 121 s without fixing it exactly.
    row("check-in too old to confirm")
        << "checkIn" << sched << false << false << 121.0 << checkIn
        << QJsonObject{
               {"offlineSync", true}, {"checkinTime", formatInstant(now - 121)}, {"sendConfirmation", false}};
    // A fresh start sends an empty object; a late one adds startedAt, where the other kinds use
    // checkinTime or checkoutTime.
    row("start 30 s old") << "start" << sched << true << false << 30.0
                          << "POST /api/session-sheets/start/a-waiting" << QJsonObject();
    row("start 61 s old") << "start" << sched << true << false << 61.0
                          << "POST /api/session-sheets/start/a-waiting"
                          << QJsonObject{{"offlineSync", true}, {"startedAt", queued}};
    // Done states sendConfirmation as false whether it is fresh or late, while sign-out leaves the
    // member out altogether.
    row("done 30 s old") << "done"
                         << "IN_PROGRESS" << true << false << 30.0
                         << "POST /api/session-sheets/complete/a-waiting"
                         << QJsonObject{{"sendConfirmation", false}};
    row("done 61 s old") << "done"
                         << "IN_PROGRESS" << true << false << 61.0
                         << "POST /api/session-sheets/complete/a-waiting"
                         << QJsonObject{
                                {"offlineSync", true}, {"checkoutTime", queued}, {"sendConfirmation", false}};
    row("sign-out 61 s old") << "signOut" << sched << true << false << 61.0
                             << "POST /api/session-sheets/checkout/a-waiting"
                             << QJsonObject{{"offlineSync", true}, {"checkoutTime", queued}};
    // A no-show goes to the casting's own path and carries neither offlineSync nor a time, even
    // when it is an hour old.
    row("no-show an hour old") << "noShow" << sched << false << false << 3600.0
                               << "PUT /api/castings/casting-7/auditions/a-waiting"
                               << QJsonObject{{"status", "NO_SHOW"}};
}

void DeliveryTest::attendance() {
    QFETCH(bool, wrapped);
    QFETCH(QString, kind);
    QFETCH(QString, status);
    QFETCH(bool, checkedIn);
    QFETCH(bool, checkedOut);
    QFETCH(double, age);
    QFETCH(QString, expected);
    QFETCH(QJsonObject, body);

    m_online->audition(auditionReply(status, checkedIn, checkedOut), wrapped);
    // Each segment gets a route whatever the row's kind, so a write to the wrong one is answered
    // and then shows up as a path mismatch below.
    for (const char *segment : {"staff-checkin", "start", "complete", "checkout"})
        m_online->service.on("POST", QStringLiteral("/api/session-sheets/%1/a-waiting").arg(segment),
                             FakeDudidirService::json(200, QJsonObject()));
    // The reply to a no-show is 204 with no body, so delivery must succeed without any JSON to
    // read.
    m_online->service.on("PUT", QStringLiteral("/api/castings/casting-7/auditions/a-waiting"),
                         FakeDudidirService::raw(204, QByteArray()));
    Operation operation = WorkspaceFixture::operation(audition, kind, now - age);
    // Asks for the confirmation that the check-in rows expect as sendConfirmation.
    operation.confirmCheckIn = kind == QLatin1String("checkIn");
    // A write that was cut off earlier is settled by the service's state alike.
    operation.writeStarted = true;

    const QString result = deliver(operation);
    const QList<FakeDudidirService::Request> writes = m_online->writes();
    // "applied" stands for a plain "ok" without a write. Neither group may reach the before-write
    // callback, since nothing is about to be sent.
    if (expected == QLatin1String("applied") || expected == changedSentence) {
        QCOMPARE(result, expected == changedSentence ? changedSentence : QStringLiteral("ok"));
        QCOMPARE(m_beforeWrites, 0);
        QVERIFY(writes.isEmpty());
        return;
    }
    QCOMPARE(m_beforeWrites, 1);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(QString::fromLatin1(writes.first().method) + QLatin1Char(' ') + writes.first().path, expected);
    // The whole object is compared, so a missing member fails and so does an extra one, such as
    // offlineSync on a fresh event.
    QCOMPARE(writes.first().json(), body);
    QCOMPARE(writes.first().header("x-production-id"), QByteArray("p-1"));
    // Attendance writes return no reference.
    QCOMPARE(result, QStringLiteral("ok"));
}

// The casting id is placed in the path of the no-show write, so a value that is not a plain,
// non-empty string must stop the delivery.
void DeliveryTest::noShowNeedsTheCastingId_data() {
    QTest::addColumn<QJsonValue>("casting");
    QTest::newRow("missing") << QJsonValue();
    QTest::newRow("a number") << QJsonValue(7);
    QTest::newRow("empty") << QJsonValue(QString());
    // Put into the path as it stands, this would give /api/castings/7/auditions/x/feedback with
    // the rest as a query: a write to a different resource.
    QTest::newRow("another path") << QJsonValue(QStringLiteral("7/auditions/x/feedback?"));
}

void DeliveryTest::noShowNeedsTheCastingId() {
    QFETCH(QJsonValue, casting);
    // Scheduled and not checked in, so a no-show fits and the casting id is the one thing left to
    // stop it.
    QJsonObject reply = auditionReply(QStringLiteral("SCHEDULED"), false, false);
    reply.remove("dudidirId");
    if (!casting.isUndefined())
        reply.insert("dudidirId", casting);
    m_online->audition(reply);
    QCOMPARE(deliver(operation(audition, QStringLiteral("noShow"), now)),
             QStringLiteral("The role could not be verified."));
    QVERIFY(m_online->writes().isEmpty());
}

// The server id and writeStarted together choose the path: an id means PUT, no id and not started
// means POST, and no id but started means no write at all.
void DeliveryTest::evaluation_data() {
    QTest::addColumn<std::optional<QString>>("serverId");
    QTest::addColumn<bool>("writeStarted");
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("expected");
    // "METHOD path" of the write, or empty for none.
    QTest::addColumn<QString>("write");

    const QString post = QStringLiteral("POST /api/auditions/a-waiting/feedback");
    const QJsonObject saved{{"data", QJsonObject{{"id", "feedback-9"}}}};
    QTest::newRow("new evaluation") << std::optional<QString>() << false << "e-1" << saved << "ok feedback-9"
                                    << post;
    // A PUT to a known id replaces the same feedback, so repeating it after an interruption makes
    // no duplicate. The reference returned is the one in the reply, feedback-9, not the f-1 that
    // was sent.
    QTest::newRow("known id, interrupted before")
        << std::optional<QString>("f-1") << true << "e-1" << saved << "ok feedback-9"
        << "PUT /api/auditions/a-waiting/feedback/f-1";
    // Without an id there is no telling whether the earlier POST arrived, and a second one could
    // create a second evaluation.
    QTest::newRow("interrupted without id")
        << std::optional<QString>() << true << "e-1" << saved
        << "The earlier evaluation request was interrupted. Check ORV before retrying to avoid a duplicate."
        << "";
    // The workspace built in evaluation() holds only e-1, so delivery ends before any write.
    QTest::newRow("not in the workspace")
        << std::optional<QString>() << false << "e-2" << saved << "The saved evaluation could not be found."
        << "";
    // The id is a number, not a string, and does not count as a reference. The fault shows only in
    // the reply, so the POST has already gone out by then and is expected.
    QTest::newRow("reply without reference")
        << std::optional<QString>() << false << "e-1" << QJsonObject{{"id", 9}}
        << "ORV returned no saved reference. This item needs verification before retrying." << post;
}

void DeliveryTest::evaluation() {
    QFETCH(std::optional<QString>, serverId);
    QFETCH(bool, writeStarted);
    QFETCH(QString, entity);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, expected);
    QFETCH(QString, write);

    Evaluation evaluation(QStringLiteral("e-1"), production, audition, 4, QStringLiteral("Warm, clear."),
                          QStringLiteral("Callback"), {QStringLiteral("Voice"), QStringLiteral("Timing")});
    evaluation.serverId = serverId;
    m_workspace.evaluations = {evaluation};
    m_online->audition(auditionReply(QStringLiteral("IN_PROGRESS"), true, false));
    m_online->service.on("POST", QStringLiteral("/api/auditions/a-waiting/feedback"),
                         FakeDudidirService::json(201, reply));
    // Both routes give the same reply, so only the method and path checked below tell a new
    // evaluation from an update.
    m_online->service.on("PUT", QStringLiteral("/api/auditions/a-waiting/feedback/f-1"),
                         FakeDudidirService::json(200, reply));
    Operation operation(owner, production, audition, QStringLiteral("feedback"), entity);
    operation.writeStarted = writeStarted;

    QCOMPARE(deliver(operation), expected);
    const QList<FakeDudidirService::Request> writes = m_online->writes();
    QCOMPARE(m_beforeWrites, write.isEmpty() ? 0 : 1);
    QCOMPARE(writes.size(), write.isEmpty() ? 0 : 1);
    if (write.isEmpty())
        return;
    QCOMPARE(QString::fromLatin1(writes.first().method) + QLatin1Char(' ') + writes.first().path, write);
    // Exactly these five members, and the recommendation stays local.
    const QJsonObject expectedBody{{"rating", 4},
                                   {"notes", "Warm, clear."},
                                   {"category", "PERFORMANCE"},
                                   {"strengths", QJsonArray{"Voice", "Timing"}},
                                   {"weaknesses", QJsonArray()}};
    QCOMPARE(writes.first().json(), expectedBody);
}

// Delivery looks for the take's file name among the submitted videos before uploading. A match
// settles the operation; without one, writeStarted decides between refusing and uploading.
void DeliveryTest::take_data() {
    QTest::addColumn<QJsonValue>("submissions");
    QTest::addColumn<bool>("writeStarted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("uploads");

    const QString name = QStringLiteral("dudidir-T.mov");
    // Its video has another name, so a submission merely being there must not pass for a match.
    const QJsonObject other{{"id", "sub-1"},
                            {"videos", QJsonArray{QJsonObject{{"originalName", "other.mov"}}}}};
    // The reference sits inside "data" while the videos are beside it. writeStarted is true, yet
    // the match wins over the refusal for interrupted uploads.
    QTest::newRow("found under filename")
        << QJsonValue(QJsonArray{
               other,
               QJsonObject{{"data", QJsonObject{{"id", "sub-2"}}},
                           {"videos", QJsonArray{QJsonObject{{"filename", name}}}}},
           })
        << true << "ok sub-2" << false;
    // One matching name is enough: filename says x.mov, but originalName fits. The operation was
    // never marked as started, and still nothing is uploaded.
    QTest::newRow("found under originalName")
        << QJsonValue(QJsonArray{QJsonObject{
               {"id", "sub-3"},
               {"videos", QJsonArray{QJsonObject{{"originalName", name}, {"filename", "x.mov"}}}}}})
        << false << "ok sub-3" << false;
    // The video is there but its submission has no id. Delivery reports this rather than uploading
    // again, which would store the take twice.
    QTest::newRow("found without reference")
        << QJsonValue(QJsonArray{QJsonObject{{"videos", QJsonArray{QJsonObject{{"filename", name}}}}}})
        << false << "ORV returned no saved reference. This item needs verification before retrying." << false;
    QTest::newRow("interrupted, not on the service")
        << QJsonValue(QJsonArray{other}) << true
        << "The earlier upload was interrupted. Check ORV before retrying; your local take is safe." << false;
    // Neither found nor started before, so this is the plain upload; video-1 comes from the reply
    // to the POST.
    QTest::newRow("not on the service") << QJsonValue(QJsonArray{other}) << false << "ok video-1" << true;
    QTest::newRow("no submissions") << QJsonValue() << false << "ok video-1" << true;
}

void DeliveryTest::take() {
    QFETCH(QJsonValue, submissions);
    QFETCH(bool, writeStarted);
    QFETCH(QString, expected);
    QFETCH(bool, uploads);

    const Take take = sealTake("movie");

    // The audition is completed and checked out: unlike an attendance event, a take is still
    // accepted then.
    QJsonObject reply = auditionReply(QStringLiteral("COMPLETED"), true, true);
    if (!submissions.isUndefined())
        reply.insert("selfTapeSubmissions", submissions);
    m_online->audition(reply);
    m_online->service.on("POST", QStringLiteral("/api/auditions/a-waiting/videos"),
                         FakeDudidirService::json(201, QJsonObject{{"id", "video-1"}}));
    Operation operation(owner, production, audition, QStringLiteral("take"), take.id);
    operation.writeStarted = writeStarted;

    QCOMPARE(deliver(operation), expected);
    QCOMPARE(m_beforeWrites, uploads ? 1 : 0);
    QCOMPARE(m_online->writes().size(), uploads ? 1 : 0);

    // A take the workspace does not hold.
    m_online->service.clearLog();
    // The log was cleared first because a row that uploads would otherwise leave its own write in
    // it and fail the last check.
    operation.entityId = QStringLiteral("T-unknown");
    QCOMPARE(deliver(operation), QStringLiteral("The saved take could not be found."));
    QVERIFY(m_online->writes().isEmpty());
}

void DeliveryTest::aTakeWhoseUploadReplyIsLostIsUploadedOnce() {
    const Take take = sealTake(QByteArray(200'000, 'm'));
    m_online->audition(auditionReply(QStringLiteral("COMPLETED"), true, true));
    // The service keeps the upload, but the connection closes before its reply.
    const QString uploadPath = QStringLiteral("/api/auditions/a-waiting/videos");
    m_online->service.on("POST", uploadPath, FakeDudidirService::dropped());
    Operation operation(owner, production, audition, QStringLiteral("take"), take.id);

    // Calls the API directly because deliver() would turn the exception into text, and its type
    // matters here: a lost reply must surface as a NetworkError. The callback counts just as
    // beforeWrite() does.
    QVERIFY_THROWS_EXCEPTION(NetworkError,
                             runTask(m_online->api.deliver(operation, m_workspace, *m_vault, [this] {
                                 m_writesBeforeWrite.append(int(m_online->writes().size()));
                                 ++m_beforeWrites;
                             })));
    // Keeps the event loop running for a moment so that a repeated upload, if one were sent, would
    // reach the service before the count.
    QTest::qWait(100);
    QCOMPARE(m_online->service.requests("POST", uploadPath).size(), 1);
    QCOMPARE(m_beforeWrites, 1);

    // The store kept the operation write-started; retried, the service shows no such take yet, so nothing
    // is uploaded again and the staff are told to check first.
    operation.writeStarted = true;
    QCOMPARE(
        deliver(operation),
        QStringLiteral("The earlier upload was interrupted. Check ORV before retrying; your local take is "
                       "safe."));
    // The log was not cleared in between, so the 1 covers both attempts together.
    QCOMPARE(m_online->service.requests("POST", uploadPath).size(), 1);
}

// "scope" and "expired" are the short names outcome() gives to these refusals, in place of a
// sentence.
void DeliveryTest::refusedBeforeAnyRequest_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no owner on the client") << "no client owner"
                                            << "scope";
    QTest::newRow("another owner's workspace") << "workspace owner"
                                               << "scope";
    QTest::newRow("another owner's operation") << "operation owner"
                                               << "scope";
    QTest::newRow("rehearsal") << "rehearsal"
                               << "scope";
    QTest::newRow("read-only production") << "read-only"
                                          << "scope";
    QTest::newRow("offline too long") << "expired"
                                      << "expired";
}

void DeliveryTest::refusedBeforeAnyRequest() {
    QFETCH(QString, situation);
    QFETCH(QString, expected);

    // The audition could take a check-in, and its read is registered, so the situation set up
    // below is the only reason left to refuse.
    m_online->audition(auditionReply(QStringLiteral("SCHEDULED"), false, false));
    Operation operation = WorkspaceFixture::operation(audition, QStringLiteral("checkIn"), now);
    if (situation == QLatin1String("no client owner"))
        m_online->api.setOwnerId(std::nullopt);
    if (situation == QLatin1String("workspace owner")) {
        // The operation gets the same owner, so workspace and operation agree and only the
        // client's owner differs. The next case changes the operation alone.
        m_workspace.ownerId = QStringLiteral("owner-2");
        operation.ownerId = m_workspace.ownerId;
    }
    if (situation == QLatin1String("operation owner"))
        operation.ownerId = QStringLiteral("owner-2");
    if (situation == QLatin1String("rehearsal"))
        m_workspace.rehearsal = true;
    if (situation == QLatin1String("read-only"))
        operation.productionId = readOnly;
    // 259201 is 3 × 86400 + 1, so the workspace was last verified one second more than three days
    // ago.
    if (situation == QLatin1String("expired"))
        m_workspace.verifiedAt = now - 259201;

    QCOMPARE(deliver(operation), expected);
    // Looks at the requests of any method: not even the read of the audition may go out.
    QVERIFY(m_online->service.requests().isEmpty());
    QCOMPARE(m_beforeWrites, 0);
}

void DeliveryTest::auditionReadMustNameTheOperationsAudition() {
    QJsonObject reply = auditionReply(QStringLiteral("SCHEDULED"), false, false);
    // Replaces the id, so the read of a-waiting is answered with a different audition. Acting on
    // that reply would apply one audition's state to another.
    reply.insert("id", "a-other");
    m_online->service.on("GET", QStringLiteral("/api/auditions/a-waiting"),
                         FakeDudidirService::json(200, QJsonObject{{"data", reply}}));
    QCOMPARE(deliver(operation(audition, QStringLiteral("checkIn"), now)),
             QStringLiteral("ORV did not return the requested audition. Nothing was sent."));
    QVERIFY(m_online->writes().isEmpty());
    QCOMPARE(m_beforeWrites, 0);
}

// The callback is where the store records that a write is starting. If it fails, delivery must not
// send, or a write could go out with no record of it.
void DeliveryTest::failingBeforeWriteWritesNothing() {
    m_online->audition(auditionReply(QStringLiteral("SCHEDULED"), false, false));
    const QString failed = outcome([&] {
        // The exception leaves through deliver() with its own sentence and is not replaced by
        // another error.
        runTask(m_online->api.deliver(operation(audition, QStringLiteral("checkIn"), now), m_workspace,
                                      *m_vault,
                                      [] { throw DudidirError::invalid(QStringLiteral("Disk full.")); }));
    });
    QCOMPARE(failed, QStringLiteral("Disk full."));
    QVERIFY(m_online->writes().isEmpty());
}

void DeliveryTest::refusedWriteCarriesItsStatus() {
    m_online->audition(auditionReply(QStringLiteral("SCHEDULED"), false, false));
    m_online->service.on("POST", QStringLiteral("/api/session-sheets/staff-checkin/a-waiting"),
                         FakeDudidirService::json(409, QJsonObject{{"message", "Already checked in."}}));
    std::optional<DudidirError> failure;
    // Caught by hand because outcome() gives only text, while this test needs the status too.
    try {
        runTask(m_online->api.deliver(operation(audition, QStringLiteral("checkIn"), now), m_workspace,
                                      *m_vault, [] {}));
    } catch (const DudidirError &error) {
        failure = error;
    }
    QVERIFY(failure);
    // The status and the service's own message both reach the caller, and the single logged write
    // shows that a refusal is not retried.
    QCOMPARE(failure->status(), 409);
    QCOMPARE(failure->errorDescription(), QStringLiteral("Already checked in."));
    QCOMPARE(m_online->writes().size(), 1);
}

// The kind is checked before any write, so an operation with a kind the client does not know ends
// in an error and is not sent in some default form.
void DeliveryTest::unknownKindWritesNothing() {
    m_online->audition(auditionReply(QStringLiteral("SCHEDULED"), true, false));
    QCOMPARE(deliver(operation(audition, QStringLiteral("teleport"), now)),
             QStringLiteral("Unknown queued operation."));
    QVERIFY(m_online->writes().isEmpty());
}

QTEST_GUILESS_MAIN(DeliveryTest)
#include "tst_delivery.moc"
