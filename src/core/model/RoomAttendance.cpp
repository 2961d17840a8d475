/*
 * Sorts room actions from other queued work and judges whether a check-in is still worth
 * confirming. Both tests read the operation by its kind, and the confirmation test also looks the
 * person up in the workspace's days.
 */
#include "RoomAttendance.h"

#include "Workspace.h"

namespace RoomAttendance {

const QSet<QString> &kinds() {
    static const QSet<QString> attendance{QStringLiteral("checkIn"), QStringLiteral("start"),
                                          QStringLiteral("done"), QStringLiteral("signOut"),
                                          QStringLiteral("noShow")};
    return attendance;
}

bool sentByRoom(const Operation &operation) {
    return operation.autoSync == true && kinds().contains(operation.kind);
}

bool shouldConfirm(const Operation &operation, const Workspace &workspace, double now) {
    if (operation.kind != QLatin1String("checkIn") || operation.confirmCheckIn != true)
        return false;
    // A confirmation long after the fact would confuse the talent; a check-in from the future is not trusted.
    const double age = now - operation.createdAt;
    // Both ends count: a check-in queued at 1000 passes at 1120 and fails at 1121. Written as a
    // negation, the test also refuses a NaN age.
    if (!(age >= 0 && age <= 120))
        return false;
    for (const SessionDay &day : workspace.days) {
        if (day.productionId != operation.productionId)
            continue;
        for (const Person &person : day.people) {
            if (person.id == operation.auditionId && person.isOnRoster() &&
                person.arrival() == Arrival::waiting)
                return true;
        }
    }
    return false;
}

} // namespace RoomAttendance
