#pragma once

#include "AttendanceRow.h"
#include "Evaluation.h"
#include "JsonRecord.h"
#include "Operation.h"
#include "Production.h"
#include "Profile.h"
#include "PublicDisplay.h"
#include "SessionDay.h"
#include "Take.h"

#include <memory>
#include <optional>
#include <utility>

class RosterPlaces;

// Everything one signed-in owner has on this machine. A plain value: the store changes it only through the
// workspace rules and hands the whole value to the vault after every change.
struct Workspace {
    int version = 1;
    QString ownerId;
    double verifiedAt = 0;
    double lastOpenedAt = 0;
    bool rehearsal = false;
    Profile profile;
    std::optional<Profile> profileDraft;
    std::optional<PublicDisplay> publicDisplay;
    std::optional<bool> accessRevoked;
    QList<Production> productions;
    QList<SessionDay> days;
    QList<Evaluation> evaluations;
    RecordList<Take> takes;
    RecordList<Operation> operations;

    Workspace() = default;
    Workspace(QString ownerId, bool rehearsal, double now);

    // The one access check before reading (`edit` false) or changing (`edit` true) a production's data: not
    // revoked, inside the offline window (skipped for a rehearsal) and within the account's rights.
    // Throws DudidirError::expired or ::scope.
    void authorize(const QString &productionId, bool edit, double now) const;
    // Appends `operation` to the queue after checking the public display, the owner, the roster and access.
    // An operation whose id is already queued changes nothing.
    void enqueue(const Operation &operation);
    // Applies one room action ("checkIn", "start", "done", "signOut", "noShow") taken at `at`, queuing its
    // operation first. Without `date` the person is looked for on every day of the production.
    void applyAction(const QString &action, const QString &productionId, const QString &auditionId,
                     const std::optional<QString> &date, double at);
    // "yyyy-MM-dd" of the instant in the system's time zone (never UTC); empty text for a non-finite instant.
    static QString dateKey(double instant);

    // Checks and queues the evaluation's delivery, then appends it. Throws DudidirError.
    void saveEvaluation(const Evaluation &evaluation);
    // Operations cut off in the middle of a delivery go back to pending, so that staff verify with the
    // service before retrying them.
    void recoverQueue();
    // Whether an earlier, not yet accepted operation of the same audition must be delivered before
    // `operation`. Room actions wait only for room actions; everything else waits for any operation of its
    // audition.
    bool hasUnresolvedPredecessor(const Operation &operation) const;

    // What the service's live attendance rows change on one day: each person whose attendance moves, by
    // place on the day's roster, as the merge leaves them. Empty when nothing moves.
    struct AttendanceMerge {
        qsizetype day = -1;
        QList<std::pair<qsizetype, Person>> people;
    };
    // Works out the merge of the rows into one day, keeping local room actions that still wait, without
    // changing anything; its work grows with the roster, the rows and the queue, never with their products.
    // Throws DudidirError::expired or ::scope as authorize() and for a day that is not there.
    AttendanceMerge mergeAttendance(const QString &production, const QString &date,
                                    const QList<AttendanceRow> &rows) const;
    // The same, with the day's places by id kept from an earlier merge: `places` is used while it fits the
    // day's roster and is made afresh for it when it does not.
    AttendanceMerge mergeAttendance(const QString &production, const QString &date,
                                    const QList<AttendanceRow> &rows,
                                    std::shared_ptr<const RosterPlaces> &places) const;
    // Puts the people of a merge worked out on this workspace in their places.
    void applyAttendance(const AttendanceMerge &merge);
    // Merges the rows into the day: both of the above.
    void applyAttendance(const QString &production, const QString &date, const QList<AttendanceRow> &rows);

    // The owner of the local rehearsal's workspace and vault.
    static inline const QString rehearsalOwner = QStringLiteral("local-rehearsal");
    // A complete workspace of fictional data for trying the room workflow locally; never synced.
    static Workspace rehearsalDay();

    // Puts a freshly prepared day in place of its earlier version (moved to the end of `days`), keeping local
    // attendance that still waits for the service and people who left the roster while work refers to them.
    // Returns the ids of earlier saved documents nobody refers to any more. Throws DudidirError.
    QStringList mergePreparedDay(const SessionDay &prepared);

    // The first day of the production on that date, or null.
    const SessionDay *findDay(const QString &productionId, const QString &date) const;
    // Whether a take of this id is among `takes`.
    bool holdsTake(const QString &takeId) const;

    bool operator==(const Workspace &) const = default;
    static const Json::Fields<Workspace> &jsonFields();

private:
    // The checks of enqueue(), which throw as it does.
    void admit(const Operation &operation) const;
    // enqueue() of an operation just made here: its id, new and random, is in no queue, and a long day's
    // queue is not read through for it.
    void enqueueNew(const Operation &operation);
};
