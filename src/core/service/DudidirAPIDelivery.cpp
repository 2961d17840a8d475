/*
 * Brings one queued operation to the service: an evaluation, a take or an attendance event.
 * deliver() checks ownership, reads the audition fresh from the service and passes it, or just the
 * queued entry, to the helper that matches the operation's kind. A take or attendance event that
 * the fresh audition already shows ends as a success without a write. beforeWrite is the dividing
 * line in each helper: the duplicate and state checks come ahead of it, the network write after
 * it. Operation and workspace travel by value, so the caller's copies may change while a request
 * waits.
 */
#include "DudidirAPI.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Instant.h"
#include "RoomAttendance.h"
#include "Vault.h"
#include "Workspace.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// Compared exactly with the kind of a queued operation. Feedback and take have a helper each; any
// other text takes the attendance way.
const QString feedbackKind = QStringLiteral("feedback");
const QString takeKind = QStringLiteral("take");
const QString checkInKind = QStringLiteral("checkIn");
const QString startKind = QStringLiteral("start");
const QString doneKind = QStringLiteral("done");
const QString signOutKind = QStringLiteral("signOut");
const QString noShowKind = QStringLiteral("noShow");

// Statuses after which the room is over for the audition: no attendance event may be applied any more.
const QSet<QString> &laterStatuses() {
    // COMPLETED is missing on purpose of the flow below: a completed audition without a checkout
    // time can still be signed out, so only a start is refused for it.
    static const QSet<QString> statuses{
        QStringLiteral("NO_SHOW"),
        QStringLiteral("CANCELLED"),
        QStringLiteral("WITHDRAWN"),
        QStringLiteral("RESCHEDULED"),
        QStringLiteral("PENDING_FEEDBACK"),
        QStringLiteral("CALLBACK"),
        QStringLiteral("FIRST_CHOICE"),
        QStringLiteral("SECOND_CHOICE"),
        QStringLiteral("SELECTED"),
        QStringLiteral("SELECTED_FOR_OFFER"),
        QStringLiteral("NOT_SELECTED"),
        QStringLiteral("HELD"),
        QStringLiteral("RELEASED"),
        QStringLiteral("OFFER_EXTENDED"),
        QStringLiteral("CONTRACT_GENERATED"),
        QStringLiteral("REJECTED_AFTER_REVIEW"),
    };
    return statuses;
}

// The path segment of each attendance write that goes to the session sheet.
QString sheetSegment(const QString &kind) {
    if (kind == checkInKind)
        return QStringLiteral("staff-checkin");
    if (kind == startKind)
        return QStringLiteral("start");
    if (kind == doneKind)
        return QStringLiteral("complete");
    if (kind == signOutKind)
        return QStringLiteral("checkout");
    // A no-show ends here too, since it is written through the casting instead; the caller must
    // treat the empty text as an error, not build a path from it.
    return {};
}

// A missing member and one that is not text both read as empty, so the checks below cannot tell
// them apart.
QString field(const QJsonObject &object, const char *key) {
    return DudidirAPI::text(object.value(QLatin1String(key)));
}

DudidirError changedOnService() {
    return DudidirError::invalid(
        QStringLiteral("The audition changed on ORV. Review this attendance event before applying it."));
}

// alreadyApplied ends the delivery as a success with nothing sent, changed ends it with an error,
// and only write reaches the network.
enum class AttendanceOutcome { alreadyApplied, changed, write };

// Compares a queued room action with the audition as the service shows it now.
AttendanceOutcome attendanceOutcome(const QString &kind, const QJsonObject &audition) {
    const QString status = field(audition, "status");
    const bool checkedIn = !field(audition, "checkinTime").isEmpty();
    const bool checkedOut = !field(audition, "checkoutTime").isEmpty();
    const bool endsVisit = kind == doneKind || kind == signOutKind;

    // Must come before the test for a changed audition: a queued no-show on status NO_SHOW is
    // done, yet that status is also among the later ones and would otherwise be reported as a
    // conflict. Likewise a sign-out finds its own checkout time here, while a start with that same
    // checkout time falls through and counts as changed.
    if ((kind == checkInKind && checkedIn) || (kind == startKind && status == QLatin1String("IN_PROGRESS")) ||
        (endsVisit && checkedOut) || (kind == noShowKind && status == QLatin1String("NO_SHOW")))
        return AttendanceOutcome::alreadyApplied;
    // Start, done and sign-out need an earlier check-in, and a no-show needs its absence. For
    // example, a sign-out with a check-in time, no checkout time and status COMPLETED passes every
    // test and is written; the same sign-out without a check-in time is a conflict.
    if (checkedOut || laterStatuses().contains(status) || (kind == noShowKind && checkedIn) ||
        ((kind == startKind || endsVisit) && !checkedIn) ||
        (kind == startKind && status == QLatin1String("COMPLETED")))
        return AttendanceOutcome::changed;
    return AttendanceOutcome::write;
}

// g++ 12 destroys some temporaries of a co_await expression twice, so each awaited task here is started in a
// statement of its own. request() keeps references to its arguments while it waits: they are named locals
// that outlive the wait, never temporaries.
QCoro::Task<QString> deliverEvaluation(DudidirAPI &api, Operation operation, Workspace workspace,
                                       DudidirAPI::BeforeWrite beforeWrite) {
    const auto found = std::find_if(workspace.evaluations.cbegin(), workspace.evaluations.cend(),
                                    [&](const Evaluation &e) { return e.id == operation.entityId; });
    if (found == workspace.evaluations.cend())
        throw DudidirError::invalid(QStringLiteral("The saved evaluation could not be found."));
    const Evaluation evaluation = *found;
    // Without the service's id a second POST could save the evaluation twice; the staff check first.
    if (operation.writeStarted.value_or(false) && !evaluation.serverId)
        throw DudidirError::invalid(QStringLiteral("The earlier evaluation request was interrupted. Check "
                                                   "ORV before retrying to avoid a duplicate."));

    // Placed after both refusals, so that they leave the operation unmarked; if it throws, the
    // request below is never started.
    beforeWrite();
    QString path = QStringLiteral("/auditions/") + operation.auditionId + QStringLiteral("/feedback");
    if (evaluation.serverId)
        path += QLatin1Char('/') + *evaluation.serverId;
    // The recommendation stays on this device: the service's feedback has no place for it.
    const QJsonObject body{
        {QStringLiteral("rating"), evaluation.rating},
        {QStringLiteral("notes"), evaluation.notes},
        {QStringLiteral("category"), QStringLiteral("PERFORMANCE")},
        {QStringLiteral("strengths"), QJsonArray::fromStringList(evaluation.strengths)},
        {QStringLiteral("weaknesses"), QJsonArray()},
    };
    // With audition "a1" and service id "f7" this is a PUT to /auditions/a1/feedback/f7, which
    // names the same item however often it is sent; that is why an interrupted write is refused
    // only without an id. A first save is a POST to /auditions/a1/feedback.
    const QString method = evaluation.serverId ? QStringLiteral("PUT") : QStringLiteral("POST");
    const std::optional<QString> production = operation.productionId;
    const std::optional<QJsonObject> payload = body;
    QCoro::Task<QJsonValue> writing = api.request(path, production, method, payload);
    const QJsonValue reply = co_await writing;
    co_return DudidirAPI::acceptedId(DudidirAPI::object(reply));
}

QCoro::Task<QString> deliverTake(DudidirAPI &api, Operation operation, Workspace workspace,
                                 QJsonObject audition, Vault vault, DudidirAPI::BeforeWrite beforeWrite) {
    const auto found = std::find_if(workspace.takes.cbegin(), workspace.takes.cend(),
                                    [&](const Take &t) { return t.id == operation.entityId; });
    if (found == workspace.takes.cend())
        throw DudidirError::invalid(QStringLiteral("The saved take could not be found."));
    const Take take = *found;

    // An upload whose reply was lost shows up among the audition's submissions: settle it from there.
    for (const QJsonObject &submission :
         DudidirAPI::items(audition.value(QLatin1String("selfTapeSubmissions")))) {
        // Matching goes by file name alone, under either of two members, so the takes of one
        // audition need distinct names. The result is the id of the submission, not of the video,
        // and beforeWrite is not called.
        for (const QJsonObject &video : DudidirAPI::items(submission.value(QLatin1String("videos")))) {
            if (field(video, "originalName") == take.fileName || field(video, "filename") == take.fileName)
                co_return DudidirAPI::acceptedId(submission);
        }
    }
    // Reached only when no submission carries the file: a started upload may still have arrived
    // without showing yet, so it is not repeated. Testing this before the search would turn a lost
    // reply into an error even when the take is there.
    if (operation.writeStarted.value_or(false))
        throw DudidirError::invalid(QStringLiteral(
            "The earlier upload was interrupted. Check ORV before retrying; your local take is safe."));
    // upload() takes over beforeWrite, which may run at most once, so it must not be called here
    // as well.
    QCoro::Task<QString> uploading = api.upload(take, std::move(vault), std::move(beforeWrite));
    co_return co_await uploading;
}

QCoro::Task<void> deliverAttendance(DudidirAPI &api, Operation operation, Workspace workspace,
                                    QJsonObject audition, DudidirAPI::BeforeWrite beforeWrite) {
    switch (attendanceOutcome(operation.kind, audition)) {
    case AttendanceOutcome::alreadyApplied:
        co_return;
    case AttendanceOutcome::changed:
        throw changedOnService();
    case AttendanceOutcome::write:
        break;
    }

    // Refers into the coroutine's own copy of the operation, which lives until the coroutine ends,
    // so it stays valid across the waits.
    const QString &kind = operation.kind;
    const double now = Clock::now();
    QJsonObject body;
    // Sent on time, the service stamps the event itself; queued for longer, it gets the moment it happened.
    if (now - operation.createdAt > 60) {
        // The limit is exclusive: an event created at 1000 and sent at 1060 carries no time, while
        // at 1061 it carries the formatted 1000, not the moment of sending.
        const QString eventTime = formatInstant(operation.createdAt);
        body.insert(QStringLiteral("offlineSync"), true);
        if (kind == checkInKind)
            body.insert(QStringLiteral("checkinTime"), eventTime);
        else if (kind == startKind)
            body.insert(QStringLiteral("startedAt"), eventTime);
        else if (kind == doneKind || kind == signOutKind)
            body.insert(QStringLiteral("checkoutTime"), eventTime);
    }
    // Done explicitly declines the confirmation, and for a check-in the decision uses the same
    // `now` as the lateness test. Start and sign-out leave the member out.
    if (kind == doneKind)
        body.insert(QStringLiteral("sendConfirmation"), false);
    else if (kind == checkInKind)
        body.insert(QStringLiteral("sendConfirmation"),
                    RoomAttendance::shouldConfirm(operation, workspace, now));

    beforeWrite();
    if (kind == noShowKind) {
        // The casting id becomes a path segment: one that could name another path cannot be verified either.
        const QString casting = field(audition, "dudidirId");
        if (casting.isEmpty() || casting.contains(QLatin1Char('/')) || casting.contains(QLatin1Char('?')) ||
            casting.contains(QLatin1Char('#')) || casting.contains(QLatin1Char('%')))
            throw DudidirError::invalid(QStringLiteral("The role could not be verified."));
        const QString path =
            QStringLiteral("/castings/") + casting + QStringLiteral("/auditions/") + operation.auditionId;
        const QString method = QStringLiteral("PUT");
        // A no-show has a body of its own: the offline mark and event time gathered above are not
        // sent with it.
        const QJsonObject noShow{{QStringLiteral("status"), QStringLiteral("NO_SHOW")}};
        const std::optional<QString> production = operation.productionId;
        const std::optional<QJsonObject> payload = noShow;
        QCoro::Task<QJsonValue> writing = api.request(path, production, method, payload);
        co_await writing;
        co_return;
    }
    const QString segment = sheetSegment(kind);
    if (segment.isEmpty())
        throw DudidirError::invalid(QStringLiteral("Unknown queued operation."));
    // A done event for audition "a1" goes to /session-sheets/complete/a1.
    const QString path =
        QStringLiteral("/session-sheets/") + segment + QLatin1Char('/') + operation.auditionId;
    const QString method = QStringLiteral("POST");
    const std::optional<QString> production = operation.productionId;
    const std::optional<QJsonObject> payload = body;
    QCoro::Task<QJsonValue> writing = api.request(path, production, method, payload);
    // The reply's content is not needed: a refusal arrives as an exception, so returning normally
    // means the service accepted the event.
    co_await writing;
}

} // namespace

bool DudidirAPI::ownsOperation(const Workspace &workspace, const Operation &operation) const {
    // Three ids must agree: the admitted account, the workspace's owner and the operation's owner.
    // Before an admission, or after reset(), no owner is known and nothing can be delivered.
    return m_ownerId && *m_ownerId == workspace.ownerId && operation.ownerId == workspace.ownerId;
}

QCoro::Task<QJsonObject> DudidirAPI::readAudition(Operation operation) {
    const QString path = QStringLiteral("/auditions/") + operation.auditionId;
    const QString method = QStringLiteral("GET");
    const std::optional<QString> production = operation.productionId;
    const std::optional<QJsonObject> noBody;
    QCoro::Task<QJsonValue> reading = request(path, production, method, noBody);
    const QJsonValue reply = co_await reading;
    // A reply that is a list or not JSON ends as the empty object here; deliver() then stops on
    // its missing id.
    const QJsonObject root = object(reply);
    const QJsonObject data = object(root.value(QLatin1String("data")));
    co_return data.isEmpty() ? root : data;
}

QCoro::Task<std::optional<QString>> DudidirAPI::deliver(Operation operation, Workspace workspace, Vault vault,
                                                        BeforeWrite beforeWrite) {
    if (!ownsOperation(workspace, operation) || workspace.rehearsal)
        throw DudidirError::scope();
    // Runs before the first request. It returns nothing that is used here, so a refusal can stop
    // the delivery only by throwing.
    workspace.authorize(operation.productionId, true, Clock::now());

    QCoro::Task<QJsonObject> reading = readAudition(operation);
    const QJsonObject audition = co_await reading;
    // Guards the state checks that follow: judged against another audition's times and
    // submissions, an event could be wrongly dropped or sent.
    if (field(audition, "id") != operation.auditionId)
        throw DudidirError::invalid(
            QStringLiteral("ORV did not return the requested audition. Nothing was sent."));

    if (operation.kind == feedbackKind) {
        // The helpers hold the client by reference, so it has to stay alive until the awaited task
        // has finished.
        QCoro::Task<QString> writing = deliverEvaluation(*this, operation, workspace, std::move(beforeWrite));
        co_return co_await writing;
    }
    if (operation.kind == takeKind) {
        QCoro::Task<QString> writing =
            deliverTake(*this, operation, workspace, audition, std::move(vault), std::move(beforeWrite));
        co_return co_await writing;
    }
    QCoro::Task<void> writing =
        deliverAttendance(*this, operation, workspace, audition, std::move(beforeWrite));
    co_await writing;
    // Attendance has no reference of its own to keep; an event written now and one found already
    // applied look the same to the caller.
    co_return std::nullopt;
}
