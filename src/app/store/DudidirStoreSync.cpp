// Sync of the queue: each pending operation goes to the service on its own, and every step of its way (about
// to be sent, the write begun, the outcome) is saved before the next one starts, so that a crash or quit at
// any point leaves a record of whether the service may have received it.
#include "DudidirStore.h"

#include "AlertText.h"
#include "Clock.h"
#include "RoomAttendance.h"
#include "Text.h"

#include <QPointer>

#include <algorithm>

namespace {

const QString takeKind = QStringLiteral("take");
const QString feedbackKind = QStringLiteral("feedback");

// The queued operation with that id (ids are unique in the queue), looked for from the end, where the
// operations still to deliver stand after a long day's accepted ones. Within a pass the workspace is only
// ever replaced by a sign-in or a lock, which move the client's epoch too; an operation gone meanwhile reads
// as that change.
qsizetype placeQueued(const Workspace &workspace, const QString &id) {
    return workspace.operations.lastIndexWhere(
        [&](const Operation &operation) { return operation.id == id; });
}

Operation &queued(Workspace &workspace, const QString &id) {
    const qsizetype at = placeQueued(workspace, id);
    if (at < 0)
        throw DudidirError::changed();
    return workspace.operations[at];
}

const Operation *findQueued(const Workspace &workspace, const QString &id) {
    const qsizetype at = placeQueued(workspace, id);
    return at < 0 ? nullptr : &workspace.operations.at(at);
}

// Operations of one production and audition that must not overtake a failed one in the same pass.
QString failedKey(const Operation &operation) {
    return operation.productionId + QLatin1Char(':') + operation.auditionId;
}

std::optional<DudidirError> dudidirError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const DudidirError &failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}

// Refusals after which the service certainly kept nothing of the write: a later attempt may write again.
bool clearsWriteStarted(const std::optional<DudidirError> &failure) {
    static const QList<int> statuses{400, 401, 403, 404, 409, 413, 422, 429};
    return failure && failure->kind() == DudidirError::Kind::refused && statuses.contains(failure->status());
}

} // namespace

QCoro::Task<> DudidirStore::sync(bool attendanceOnly) {
    if (m_syncing || m_busy || m_pauseSync || m_isRecording)
        co_return;
    if (m_workspace && m_workspace->rehearsal) {
        setNotice(QStringLiteral("Rehearsal changes stay on this device. They are never sent to ORV."));
        co_return;
    }

    setSyncing(true);
    const Session pass = session();
    std::exception_ptr failure;
    bool ranOut = false;
    try {
        QCoro::Task<bool> steps = syncSteps(attendanceOnly, pass);
        ranOut = co_await steps;
    } catch (...) {
        failure = std::current_exception();
    }
    if (pass.gone())
        co_return;

    if (failure) {
        // The room's background pass stays quiet: its work waits on this device for the next one. A lost
        // sign-in is never quiet.
        if (attendanceOnly && !revokes(failure))
            setRoomConnection(QStringLiteral("Offline \u00B7 check-ins saved locally"));
        else
            handle(failure);
    } else if (ranOut) {
        const int remaining = pendingCount();
        setNotice(remaining == 0 ? QStringLiteral("All queued work has been accepted by ORV.")
                                 : QStringLiteral("Sync finished. ") +
                                       Text::counted(remaining, QStringLiteral("item remains"),
                                                     QStringLiteral("items remain")) +
                                       QStringLiteral(" on this device."));
    }
    setSyncing(false);
}

QCoro::Task<bool> DudidirStore::syncSteps(bool attendanceOnly, Session pass) {
    QCoro::Task<DudidirAPI::Admission> admitting = m_api->admit();
    const DudidirAPI::Admission admission = co_await admitting;
    if (pass.gone())
        co_return false;
    if (!m_workspace || admission.ownerId != m_workspace->ownerId || !pass.current())
        throw DudidirError::changed();
    change([&](Workspace &workspace) {
        workspace.productions = admission.productions;
        workspace.verifiedAt = Clock::now();
    });

    // The list is fixed here: work queued while the pass runs waits for the next one.
    RecordList<Operation> chosen = operations().filtered([attendanceOnly](const Operation &operation) {
        return operation.state == Delivery::pending &&
               (!attendanceOnly || RoomAttendance::sentByRoom(operation));
    });
    // Recordings are large and slow: everything else goes first. Each group oldest first.
    chosen.sort([](const Operation &a, const Operation &b) {
        const bool aTake = a.kind == takeKind;
        const bool bTake = b.kind == takeKind;
        if (aTake != bTake)
            return bTake;
        return a.createdAt < b.createdAt;
    });

    QSet<QString> failedKeys;
    for (const Operation &next : std::as_const(chosen)) {
        if (m_pauseSync)
            co_return true;
        // Signed out, locked or reset meanwhile: nothing more can be delivered, and nothing reports success.
        if (!pass.current() || !m_workspace || !m_vault)
            co_return false;
        const Operation *operation = findQueued(*m_workspace, next.id);
        if (!operation)
            co_return true;
        if (failedKeys.contains(failedKey(*operation)) || m_workspace->hasUnresolvedPredecessor(*operation))
            continue;
        const QString key = failedKey(*operation);
        QCoro::Task<bool> turn = deliverOne(next.id, attendanceOnly, pass);
        const bool failed = co_await turn;
        if (pass.gone())
            co_return false;
        if (failed)
            failedKeys.insert(key);
    }
    co_return true;
}

// One operation's turn. True when its delivery failed and it was marked so; throws to end the pass.
QCoro::Task<bool> DudidirStore::deliverOne(QString operationId, bool attendanceOnly, Session pass) {
    std::exception_ptr failure;
    std::optional<QString> serverId;
    try {
        change([&](Workspace &workspace) {
            Operation &operation = queued(workspace, operationId);
            operation.state = Delivery::sending;
            operation.attempts += 1;
            operation.message = QStringLiteral("Verifying with ORV");
        });
        // Saved before the request that writes leaves: afterwards the service may hold the item.
        const QPointer<DudidirStore> self(this);
        DudidirAPI::BeforeWrite writeStarted = [self, operationId] {
            if (!self)
                throw DudidirError::changed();
            self->change([&](Workspace &workspace) {
                Operation &operation = queued(workspace, operationId);
                operation.writeStarted = true;
                operation.message = QStringLiteral("Sending to ORV");
            });
        };
        // Read where it stands: the store's queue is not taken apart from the saved one for a copy.
        const Operation *stored = findQueued(*m_workspace, operationId);
        if (!stored)
            throw DudidirError::changed();
        const Operation operation = *stored;
        QCoro::Task<std::optional<QString>> delivering =
            m_api->deliver(operation, *m_workspace, *m_vault, std::move(writeStarted));
        serverId = co_await delivering;
    } catch (...) {
        failure = std::current_exception();
    }
    if (pass.gone())
        co_return false;

    if (!failure) {
        // A result for a session that has ended belongs to nobody; the operation stays as it is.
        pass.check();
        try {
            change([&](Workspace &workspace) {
                Operation &operation = queued(workspace, operationId);
                operation.state = Delivery::accepted;
                operation.serverId = serverId;
                operation.message = QStringLiteral("Accepted by ORV");
                if (operation.kind == takeKind) {
                    const qsizetype at = workspace.takes.indexWhere(
                        [&](const Take &take) { return take.id == operation.entityId; });
                    if (at >= 0)
                        workspace.takes[at].serverId = serverId;
                } else if (operation.kind == feedbackKind) {
                    for (Evaluation &evaluation : workspace.evaluations) {
                        if (evaluation.id == operation.entityId) {
                            evaluation.serverId = serverId;
                            break;
                        }
                    }
                }
            });
            co_return false;
        } catch (...) {
            failure = std::current_exception();
        }
    }

    pass.check();
    const std::optional<DudidirError> refusal = dudidirError(failure);
    change([&](Workspace &workspace) {
        Operation &operation = queued(workspace, operationId);
        // The room's background pass keeps a check-in that never reached the service in the queue: only a
        // transport failure before the write can say so for certain.
        const bool neverSent = !operation.writeStarted.value_or(false) && !refusal;
        operation.state = attendanceOnly && neverSent ? Delivery::pending : Delivery::attention;
        operation.message = alertText(failure);
        if (clearsWriteStarted(refusal))
            operation.writeStarted = false;
    });
    if (revokes(failure))
        std::rethrow_exception(failure);
    co_return true;
}

void DudidirStore::startSync(bool attendanceOnly) {
    sync(attendanceOnly);
}
