// The room actions and the merge of the service's live attendance: the two rules that move people through the
// day.
#include "Workspace.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Instant.h"
#include "RoomAttendance.h"
#include "RosterPlaces.h"
#include "Text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// This is the table of legal moves: scheduled to checkIn or noShow, waiting to start or signOut,
// in the room to done. The two final states accept nothing, and an action name not listed for the
// state is refused, so signOut during an audition returns false.
bool allowed(Arrival arrival, const QString &action) {
    switch (arrival) {
    case Arrival::scheduled:
        return action == QLatin1String("checkIn") || action == QLatin1String("noShow");
    case Arrival::waiting:
        return action == QLatin1String("start") || action == QLatin1String("signOut");
    case Arrival::inRoom:
        return action == QLatin1String("done");
    case Arrival::done:
    case Arrival::noShow:
        break;
    }
    return false;
}

// Talent at a locked kiosk may check themselves in only within an hour of their scheduled time.
bool insideCheckInWindow(const Person &person, double at) {
    // A scheduled time that cannot be parsed counts as outside the window. The limits are
    // inclusive: for 10:00, any instant from 09:00 to 11:00 passes.
    const std::optional<double> scheduled = parseInstant(person.scheduledTime);
    return scheduled && std::abs(at - *scheduled) <= 3600;
}

} // namespace

// All checks come before the first change, and the operation is queued before the person is
// altered. An exception on the way therefore leaves no local effect without a queued operation
// behind it.
void Workspace::applyAction(const QString &action, const QString &productionId, const QString &auditionId,
                            const std::optional<QString> &date, double at) {
    // Access is judged by the current clock, not by `at`, which only says when the action was
    // taken.
    authorize(productionId, true, Clock::now());

    qsizetype dayIndex = -1;
    qsizetype personIndex = -1;
    // The first day in list order that holds the person wins, and the outer condition ends the
    // search there. Without a date, someone listed on two days is changed only on the earlier
    // entry in `days`.
    for (qsizetype d = 0; d < days.size() && dayIndex < 0; ++d) {
        const SessionDay &day = days.at(d);
        if (day.productionId != productionId || (date && day.date != *date))
            continue;
        for (qsizetype p = 0; p < day.people.size(); ++p) {
            if (day.people.at(p).id == auditionId) {
                dayIndex = d;
                personIndex = p;
                break;
            }
        }
    }
    if (dayIndex < 0)
        throw DudidirError::scope();
    const SessionDay &day = days.at(dayIndex);
    const Person &person = day.people.at(personIndex);

    if (!person.isOnRoster())
        throw DudidirError::invalid(QStringLiteral(
            "This audition is no longer on the current roster. Its saved work is available for review."));
    if (publicDisplay) {
        if (day.date != publicDisplay->date)
            throw DudidirError::scope();
        if (!rehearsal && !insideCheckInWindow(person, at))
            throw DudidirError::invalid(QStringLiteral(
                "Please ask the casting team to check you in outside the scheduled check-in window."));
    }
    // The arrival state is read from the stored person, so a second press of the same button finds
    // the state moved on and is refused.
    if (!allowed(person.arrival(), action))
        throw DudidirError::invalid(
            QStringLiteral("This arrival has already moved on. Refresh the session before changing it."));

    Operation operation;
    operation.id = Text::newUuid();
    operation.ownerId = ownerId;
    operation.productionId = productionId;
    operation.auditionId = auditionId;
    operation.kind = action;
    operation.createdAt = at;
    operation.confirmCheckIn = action == QLatin1String("checkIn");
    operation.autoSync = true;
    // This may throw, so it has to stay ahead of the edits below.
    enqueueNew(operation);

    // The person is fetched again because the references above are const, and writable access may
    // detach a shared list from the data they refer to. Use only `changed` from here on.
    Person &changed = days[dayIndex].people[personIndex];
    const QString time = formatInstant(at);
    // No final branch is needed, since `allowed` has already refused other names. Starting records
    // only a status, and signing out records only a time.
    if (action == QLatin1String("checkIn")) {
        changed.checkinTime = time;
    } else if (action == QLatin1String("start")) {
        changed.status = QStringLiteral("IN_PROGRESS");
    } else if (action == QLatin1String("done")) {
        changed.status = QStringLiteral("COMPLETED");
        changed.checkoutTime = time;
    } else if (action == QLatin1String("signOut")) {
        changed.checkoutTime = time;
    } else if (action == QLatin1String("noShow")) {
        changed.status = QStringLiteral("NO_SHOW");
    }
}

Workspace::AttendanceMerge Workspace::mergeAttendance(const QString &production, const QString &date,
                                                      const QList<AttendanceRow> &rows) const {
    // With nothing kept from an earlier merge, the places are built for this call and dropped
    // after it.
    std::shared_ptr<const RosterPlaces> places;
    return mergeAttendance(production, date, rows, places);
}

Workspace::AttendanceMerge Workspace::mergeAttendance(const QString &production, const QString &date,
                                                      const QList<AttendanceRow> &rows,
                                                      std::shared_ptr<const RosterPlaces> &places) const {
    // Read access is enough, because the merge is only worked out here.
    authorize(production, false, Clock::now());
    const SessionDay *found = findDay(production, date);
    if (!found)
        throw DudidirError::scope();
    const RecordList<Person> &people = found->people;
    // `places` is the caller's own pointer, so a rebuilt index goes back to them for the next
    // merge.
    if (!places || !places->fits(people))
        places = std::make_shared<const RosterPlaces>(people);

    // A local room action still waiting for delivery is newer than what the service reports.
    QSet<QString> waiting;
    // The waiting ids are gathered once into a set, so that each row costs a lookup and not a pass
    // over the queue.
    for (const Operation &o : operations) {
        if (o.state != Delivery::accepted && o.ownerId == ownerId && o.productionId == production &&
            RoomAttendance::kinds().contains(o.kind))
            waiting.insert(o.auditionId);
    }

    static const QStringList offRoster{QStringLiteral("CANCELLED"), QStringLiteral("WITHDRAWN"),
                                       QStringLiteral("RESCHEDULED")};
    AttendanceMerge merge;
    // `findDay` returns a pointer into `days`, so the subtraction gives the day's index. It holds
    // only as long as `days` is not rearranged before the merge is applied.
    merge.day = found - days.constData();
    // Where in `merge.people` each place's person is, once a row moved them.
    QHash<qsizetype, qsizetype> moved;
    for (qsizetype at = 0; at < rows.size(); ++at) {
        const AttendanceRow &row = rows.at(at);
        // The service lists the day in the roster's order, as a rule.
        const qsizetype place = places->placeOf(row.id, at);
        // Rows for people who are not on the stored roster are skipped; this merge adds nobody.
        if (place < 0)
            continue;
        const auto slot = moved.constFind(place);
        bool leaves = false;
        bool takes = false;
        const auto compare = [&](const QString &status, const QString &checkinTime,
                                 const QString &checkoutTime, bool rosterAbsent) {
            // Leaving the roster is decided apart from the waiting set: a person with a waiting
            // room action is still marked absent, but keeps the local status and times.
            leaves = offRoster.contains(row.status) && !rosterAbsent;
            takes = !waiting.contains(row.id) && (status != row.status || checkinTime != row.checkinTime ||
                                                  checkoutTime != row.checkoutTime);
        };
        // The places know what a person they were made from shows, without reading the person.
        if (slot == moved.constEnd() && places->holds(people, place)) {
            const RosterPlaces::Attendance &shown = places->attendance(place);
            compare(shown.status, shown.checkinTime, shown.checkoutTime, shown.rosterAbsent);
        } else {
            // Once a row has moved someone, later rows are compared with the copy in the merge, so
            // the last row for an audition decides.
            const Person &current =
                slot == moved.constEnd() ? people.at(place) : merge.people.at(*slot).second;
            compare(current.status, current.checkinTime, current.checkoutTime, current.rosterAbsent == true);
        }
        if (!leaves && !takes)
            continue;
        Person *person = nullptr;
        if (slot == moved.constEnd()) {
            // The size before the append is the index the new entry will get. The insert may
            // invalidate `slot`, which is not used again in this branch, and the pointer is taken
            // after the append because the list may reallocate.
            moved.insert(place, merge.people.size());
            merge.people.append({place, people.at(place)});
            person = &merge.people.last().second;
        } else {
            person = &merge.people[*slot].second;
        }
        // The mark is only ever set here; a later row with another status does not clear it.
        if (leaves)
            person->rosterAbsent = true;
        if (takes) {
            person->status = row.status;
            person->checkinTime = row.checkinTime;
            person->checkoutTime = row.checkoutTime;
        }
    }
    // A later row of the same audition may have moved a person back to where they stood.
    merge.people.removeIf(
        [&](const std::pair<qsizetype, Person> &entry) { return entry.second == people.at(entry.first); });
    return merge;
}

void Workspace::applyAttendance(const AttendanceMerge &merge) {
    // A default merge has day -1 and no people, so this return also keeps that index from being
    // used.
    if (merge.people.isEmpty())
        return;
    RecordList<Person> &people = days[merge.day].people;
    // Entries are written by position, so the roster must be the one the merge was worked out on.
    // Replacing in place keeps everyone's position.
    for (const auto &[at, person] : merge.people)
        people.replace(at, person);
}

void Workspace::applyAttendance(const QString &production, const QString &date,
                                const QList<AttendanceRow> &rows) {
    // The merge is complete before anything is written, so an exception from it leaves the day
    // unchanged.
    applyAttendance(mergeAttendance(production, date, rows));
}
