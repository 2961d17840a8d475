/*
 * Decides what work may enter an account's queue and what must wait there. Both enqueue methods
 * pass an operation through admit(), which checks the public display, the owner and the roster,
 * then calls authorize() for the time limits and the production's rights; a refusal is thrown
 * before anything is stored. saveEvaluation() goes the same way with an operation it builds
 * itself. recoverQueue() returns interrupted operations to pending, and hasUnresolvedPredecessor()
 * tells whether earlier work for the same audition still holds one back.
 */
#include "Workspace.h"

#include "Clock.h"
#include "DudidirError.h"
#include "RoomAttendance.h"
#include "Text.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {
// How far the clock may lag behind a recorded time before we suspect it was set back.
constexpr double clockTolerance = 120;
// Offline work stays open this long after the service last verified the account (72 hours).
constexpr double offlineWindow = 259200;
} // namespace

// Both times start at now, so a new workspace opens its full offline window at once.
Workspace::Workspace(QString ownerId, bool rehearsal, double now)
    : ownerId(std::move(ownerId))
    , verifiedAt(now)
    , lastOpenedAt(now)
    , rehearsal(rehearsal) {}

void Workspace::authorize(const QString &productionId, bool edit, double now) const {
    // Revocation comes first because it also closes rehearsals, which skip the time checks below.
    if (accessRevoked == true)
        throw DudidirError::expired();
    if (!rehearsal) {
        // Written as "not (allowed)" so that any comparison with NaN refuses.
        if (!(verifiedAt - clockTolerance <= now))
            throw DudidirError::expired();
        // Verified at 1,000,000, work is allowed through 1,259,200. The last opening is checked
        // too, since a clock set back could otherwise stretch the window.
        if (!(now - verifiedAt <= offlineWindow && lastOpenedAt - clockTolerance <= now))
            throw DudidirError::expired();
    }
    const auto production = std::find_if(productions.cbegin(), productions.cend(),
                                         [&](const Production &p) { return p.id == productionId; });
    if (production == productions.cend())
        throw DudidirError::scope();
    if (edit && !production->canEdit)
        throw DudidirError::scope();
}

void Workspace::enqueue(const Operation &operation) {
    // Admission comes before the duplicate check, so queuing an operation again throws if it is no
    // longer allowed, even though it would add nothing.
    admit(operation);
    const bool queued = std::any_of(operations.cbegin(), operations.cend(),
                                    [&](const Operation &o) { return o.id == operation.id; });
    if (!queued)
        operations.append(operation);
}

// Does not look for a duplicate, so the caller must bring an id the queue does not hold;
// hasUnresolvedPredecessor() relies on unique ids.
void Workspace::enqueueNew(const Operation &operation) {
    admit(operation);
    operations.append(operation);
}

void Workspace::admit(const Operation &operation) const {
    if (publicDisplay) {
        // A locked kiosk admits only check-ins of its own production; a lobby board admits nothing.
        if (publicDisplay->mode != QLatin1String("kiosk") || operation.kind != QLatin1String("checkIn") ||
            operation.productionId != publicDisplay->productionId)
            throw DudidirError::scope();
    }
    if (operation.ownerId != ownerId)
        throw DudidirError::scope();
    // Any day of the production will do; the operation's own date plays no part.
    const bool onRoster = std::any_of(days.cbegin(), days.cend(), [&](const SessionDay &day) {
        return day.productionId == operation.productionId &&
               std::any_of(day.people.cbegin(), day.people.cend(), [&](const Person &person) {
                   return person.id == operation.auditionId && person.isOnRoster();
               });
    });
    if (!onRoster)
        throw DudidirError::scope();
    authorize(operation.productionId, true, Clock::now());
}

QString Workspace::dateKey(double instant) {
    // The bound keeps the conversion in range: 1e14 seconds are 1e17 milliseconds, which fit in 64
    // bits. It also turns away NaN and infinity.
    if (!std::isfinite(instant) || std::abs(instant) > 1e14)
        return {};
    // Rounding down keeps instants before 1970 on the right side of midnight: -0.0005 seconds
    // becomes -1 millisecond, not 0. The day is that of the device's time zone.
    const QDate date =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(instant * 1000)), Qt::LocalTime).date();
    if (!date.isValid())
        return {};
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

void Workspace::saveEvaluation(const Evaluation &evaluation) {
    if (evaluation.rating < 1 || evaluation.rating > 5 || Text::graphemeCount(evaluation.notes) > 5000)
        throw DudidirError::invalid(
            QStringLiteral("Choose 1\u20135 stars and keep notes under 5,000 characters."));
    Operation operation;
    operation.id = Text::newUuid();
    operation.ownerId = ownerId;
    operation.productionId = evaluation.productionId;
    operation.auditionId = evaluation.auditionId;
    operation.kind = QStringLiteral("feedback");
    operation.entityId = evaluation.id;
    operation.createdAt = Clock::now();
    // Queued before the evaluation is stored, so that a refusal leaves neither behind. The id was
    // made just above, so no duplicate search is needed.
    enqueueNew(operation);
    evaluations.append(evaluation);
}

void Workspace::recoverQueue() {
    // Resets every operation marked as sending, so it must not run while a delivery is really
    // under way.
    for (qsizetype at = 0; at < operations.size(); ++at) {
        if (operations.at(at).state != Delivery::sending)
            continue;
        Operation &operation = operations[at];
        operation.state = Delivery::pending;
        operation.message = QStringLiteral("Interrupted \u00B7 verify with ORV before retrying");
    }
}

bool Workspace::hasUnresolvedPredecessor(const Operation &operation) const {
    // Ids are unique in the queue; the operations still to deliver stand at its end, after the accepted ones.
    const auto stored = std::find_if(operations.crbegin(), operations.crend(),
                                     [&](const Operation &o) { return o.id == operation.id; });
    // An operation that is not queued is never delivered.
    if (stored == operations.crend())
        return true;
    // Turns the reverse iterator into a forward index: for the last of 5 operations the distance
    // to crend is 5, giving 4.
    const qsizetype position = operations.crend() - stored - 1;
    const bool attendance = RoomAttendance::kinds().contains(operation.kind);
    // The whole queue is read, because the order of creation times need not match the order of the
    // queue.
    for (qsizetype i = 0; i < operations.size(); ++i) {
        const Operation &other = operations.at(i);
        // The accepted ones, most of a long day's queue, are passed over first.
        if (other.state == Delivery::accepted || other.id == operation.id ||
            other.productionId != operation.productionId || other.auditionId != operation.auditionId)
            continue;
        // Attendance waits only for other attendance, so unsent feedback cannot hold up a
        // check-in; other kinds wait for everything earlier.
        if (attendance && !RoomAttendance::kinds().contains(other.kind))
            continue;
        // Equal times fall back on queue position, so two operations never wait for each other: at
        // places 3 and 4, only the second waits.
        if (other.createdAt < operation.createdAt || (other.createdAt == operation.createdAt && i < position))
            return true;
    }
    return false;
}

// The pointer leads into `days` itself, so it must not be kept across a change to that list.
const SessionDay *Workspace::findDay(const QString &productionId, const QString &date) const {
    for (const SessionDay &day : days) {
        if (day.productionId == productionId && day.date == date)
            return &day;
    }
    return nullptr;
}

bool Workspace::holdsTake(const QString &takeId) const {
    return std::any_of(takes.cbegin(), takes.cend(), [&](const Take &take) { return take.id == takeId; });
}

// The quoted names are the keys of the saved data; renaming one would part it from what was saved
// under the old name.
const Json::Fields<Workspace> &Workspace::jsonFields() {
    static const Json::Fields<Workspace> fields{
        Json::field<&Workspace::version>("version"),
        Json::field<&Workspace::ownerId>("ownerId"),
        Json::field<&Workspace::verifiedAt>("verifiedAt"),
        Json::field<&Workspace::lastOpenedAt>("lastOpenedAt"),
        Json::field<&Workspace::rehearsal>("rehearsal"),
        Json::field<&Workspace::profile>("profile"),
        Json::field<&Workspace::profileDraft>("profileDraft"),
        Json::field<&Workspace::publicDisplay>("publicDisplay"),
        Json::field<&Workspace::accessRevoked>("accessRevoked"),
        Json::field<&Workspace::productions>("productions"),
        Json::field<&Workspace::days>("days"),
        Json::field<&Workspace::evaluations>("evaluations"),
        Json::field<&Workspace::takes>("takes"),
        Json::field<&Workspace::operations>("operations"),
    };
    return fields;
}
