// The room actions and the merge of the service's live attendance: the two rules that move people through the
// day.
#include "Workspace.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Instant.h"
#include "RoomAttendance.h"
#include "Text.h"

#include <algorithm>
#include <cmath>

namespace {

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
    const std::optional<double> scheduled = parseInstant(person.scheduledTime);
    return scheduled && std::abs(at - *scheduled) <= 3600;
}

} // namespace

void Workspace::applyAction(const QString &action, const QString &productionId, const QString &auditionId,
                            const std::optional<QString> &date, double at) {
    authorize(productionId, true, Clock::now());

    qsizetype dayIndex = -1;
    qsizetype personIndex = -1;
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
    enqueue(operation);

    Person &changed = days[dayIndex].people[personIndex];
    const QString time = formatInstant(at);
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

void Workspace::applyAttendance(const QString &production, const QString &date, const QList<Person> &rows) {
    authorize(production, false, Clock::now());
    const SessionDay *found = findDay(production, date);
    if (!found)
        throw DudidirError::scope();
    SessionDay &day = days[found - days.constData()];

    static const QStringList offRoster{QStringLiteral("CANCELLED"), QStringLiteral("WITHDRAWN"),
                                       QStringLiteral("RESCHEDULED")};
    for (const Person &row : rows) {
        const auto person = std::find_if(day.people.begin(), day.people.end(),
                                         [&](const Person &p) { return p.id == row.id; });
        if (person == day.people.end())
            continue;
        if (offRoster.contains(row.status))
            person->rosterAbsent = true;
        // A local room action still waiting for delivery is newer than what the service reports.
        const bool localWaits = std::any_of(operations.cbegin(), operations.cend(), [&](const Operation &o) {
            return o.ownerId == ownerId && o.productionId == production && o.auditionId == row.id &&
                   o.state != Delivery::accepted && RoomAttendance::kinds().contains(o.kind);
        });
        if (localWaits)
            continue;
        person->status = row.status;
        person->checkinTime = row.checkinTime;
        person->checkoutTime = row.checkoutTime;
    }
}
