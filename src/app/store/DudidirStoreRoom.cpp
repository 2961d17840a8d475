// Running the audition room: room actions on the selected day, favourite takes, and the live-room tick that
// sends waiting attendance and merges the service's view of the day.
#include "DudidirStore.h"

#include "AttendanceReply.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "RoomAttendance.h"
#include "RosterPlaces.h"

#include <algorithm>
#include <utility>

namespace {

// Whether merging attendance into `now` comes to what it came to in `before`: everything the merge reads is
// the same, its lists still shared.
bool mergesAlike(const Workspace &now, const Workspace &before) {
    return now.days.isSharedWith(before.days) && now.operations.isSharedWith(before.operations) &&
           now.productions.isSharedWith(before.productions) && now.ownerId == before.ownerId &&
           now.rehearsal == before.rehearsal && now.accessRevoked == before.accessRevoked &&
           now.verifiedAt == before.verifiedAt && now.lastOpenedAt == before.lastOpenedAt;
}

} // namespace

bool DudidirStore::act(const QString &action, const Person &person) {
    // Taken first: `person` may be the workspace's own record, which the change below replaces.
    const QString id = person.id;
    const QString name = person.name();
    try {
        change([&](Workspace &workspace) {
            workspace.applyAction(action, m_productionId, id, m_date, Clock::now());
        });
    } catch (...) {
        handle(std::current_exception());
        return false;
    }
    setNotice(name + QStringLiteral(" \u00B7 saved on this device"));
    later([this] { return liveRoomTick(); });
    return true;
}

bool DudidirStore::actOn(const QString &action, const QString &personId) {
    const RecordList<Person> roster = people();
    const auto found = std::find_if(roster.cbegin(), roster.cend(),
                                    [&](const Person &person) { return person.id == personId; });
    if (found == roster.cend()) {
        handle(std::make_exception_ptr(DudidirError::scope()));
        return false;
    }
    return act(action, *found);
}

void DudidirStore::favorite(const QString &takeId) {
    try {
        change([&](Workspace &workspace) {
            const qsizetype at = workspace.takes.indexWhere(
                [&](const Take &take) { return take.id == takeId && take.productionId == m_productionId; });
            if (at >= 0)
                workspace.takes[at].favorite = !workspace.takes.at(at).favorite;
        });
    } catch (...) {
        handle(std::current_exception());
    }
}

QCoro::Task<> DudidirStore::liveRoomTick() {
    if (!m_workspace || m_workspace->rehearsal || m_busy || m_syncing || m_isRecording || m_pauseSync ||
        m_refreshingAttendance)
        co_return;
    // Only a day prepared for offline work has a roster worth keeping live; otherwise attendance waits for
    // a full sync.
    const std::optional<SessionDay> today = day();
    if (!today || !today->preparedAt)
        co_return;

    m_refreshingAttendance = true;
    const QPointer<DudidirStore> self(this);
    QCoro::Task<> steps = roomSteps();
    co_await steps;
    if (self)
        self->m_refreshingAttendance = false;
}

bool DudidirStore::roomActionsWait() const {
    // Room actions waiting for this pass, by production; tallied from one pass to the next, so that the
    // accepted rest of a long day's queue is not read again.
    const QHash<std::pair<bool, QString>, int> &waiting =
        m_roomActionsWaiting.tally(m_workspace->operations, [](const Operation &operation) {
            const bool waits = operation.state == Delivery::pending && RoomAttendance::sentByRoom(operation);
            return waits ? std::pair(true, operation.productionId) : std::pair(false, QString());
        });
    return std::any_of(
        m_workspace->productions.cbegin(), m_workspace->productions.cend(),
        [&](const Production &production) { return waiting.contains(std::pair(true, production.id)); });
}

QCoro::Task<> DudidirStore::roomSteps() {
    if (m_workspace && roomActionsWait()) {
        const Session alive = session();
        QCoro::Task<> syncing = sync(true);
        co_await syncing;
        if (alive.gone())
            co_return;
    }
    if (!m_workspace || m_busy || m_syncing || m_isRecording)
        co_return;

    const QString production = m_productionId;
    const QString date = m_date;
    const Session asked = session();
    try {
        const QString path = QStringLiteral("/session-sheets/attendance/") + date;
        const std::optional<QString> header = production;
        const QString method = QStringLiteral("GET");
        QCoro::Task<DudidirAPI::Reply> reading = m_api->requestReply(path, header, method);
        DudidirAPI::Reply reply = co_await reading;
        // A reply for a day or a sign-in that is no longer shown belongs to nobody.
        if (!asked.current() || m_productionId != production || m_date != date)
            co_return;

        // The rows are read from the reply's text and merged off the main thread, against the workspace as it
        // stands now (a copy that shares its lists), so that a long day's roster keeps the window answering;
        // the reply is let go there too.
        const std::optional<Workspace> before = m_workspace;
        struct Merged {
            QList<AttendanceRow> rows;
            std::optional<Workspace::AttendanceMerge> merge;
            std::shared_ptr<const RosterPlaces> places;
        };
        QCoro::Task<Merged> merging = runInBackground(
            [before, body = std::move(reply.body), production, date, places = m_rosterPlaces]() mutable {
                Merged merged{AttendanceReply::rows(std::exchange(body, QByteArray())), std::nullopt,
                              std::move(places)};
                if (before)
                    merged.merge = before->mergeAttendance(production, date, merged.rows, merged.places);
                return merged;
            });
        Merged merged = co_await merging;
        if (!asked.current() || m_productionId != production || m_date != date || !m_workspace)
            co_return;
        std::optional<Workspace::AttendanceMerge> &merge = merged.merge;
        // A change made meanwhile (a check-in at the desk) is merged with the rows again here.
        if (!merge || !mergesAlike(*m_workspace, *before))
            merge = m_workspace->mergeAttendance(production, date, merged.rows, merged.places);
        m_rosterPlaces = std::move(merged.places);
        // Only the people the rows move are copied; without any, nothing is saved or published.
        if (!merge->people.isEmpty())
            change([&](Workspace &workspace) { workspace.applyAttendance(*merge); });
        setRoomConnection(QStringLiteral("Live attendance \u00B7 refreshes every 5 seconds"));
    } catch (...) {
        // Whatever became of a request for a day or a sign-in that is no longer shown belongs to nobody.
        if (!asked.current() || m_productionId != production || m_date != date)
            co_return;
        // The room keeps working from its saved day; only a lost sign-in needs the user.
        if (revokes(std::current_exception()))
            handle(std::current_exception());
        setRoomConnection(QStringLiteral("Saved session \u00B7 live attendance unavailable"));
    }
}

void DudidirStore::startLiveRoomTick() {
    liveRoomTick();
}
