// Settling queued work that failed or was cut off: retried with the next pass, matched to what the service
// already holds, or sent again as a separate item.
#include "DudidirStore.h"

#include "AlertText.h"

#include <QVariantMap>

#include <algorithm>

// Puts a failed operation back in the queue for the next pass. An unknown id changes nothing.
// Unlike sending as a separate item in resolve, this leaves writeStarted as it is.
void DudidirStore::retry(const QString &operationId) {
    try {
        change([&](Workspace &workspace) {
            for (qsizetype at = 0; at < workspace.operations.size(); ++at) {
                if (workspace.operations.at(at).id != operationId)
                    continue;
                Operation &operation = workspace.operations[at];
                // Only failed work goes back: an accepted operation sent again would reach the service twice,
                // and pending or sending work is on its way already.
                if (operation.state == Delivery::attention) {
                    operation.state = Delivery::pending;
                    operation.message = QStringLiteral("Queued for verification");
                }
                break;
            }
        });
    } catch (...) {
        handle(std::current_exception());
    }
}

// Asks the service which existing items a failed operation could be matched to. The operation must
// exist and be in the attention state, otherwise a scope error is thrown before any request.
QCoro::Task<QList<ResolutionChoice>> DudidirStore::resolutionChoices(QString operationId) {
    if (!m_workspace)
        throw DudidirError::scope();
    const auto found = std::find_if(
        m_workspace->operations.cbegin(), m_workspace->operations.cend(), [&](const Operation &operation) {
            return operation.id == operationId && operation.state == Delivery::attention;
        });
    if (found == m_workspace->operations.cend())
        throw DudidirError::scope();
    // Copied before the wait: the workspace can be edited or replaced while the request runs,
    // which would leave the iterator dangling.
    const Operation operation = *found;
    const Workspace workspace = *m_workspace;

    const Session asked = session();
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<ResolutionChoice>> reading = m_api->resolutionChoices(operation, workspace);
        co_return co_await reading;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is both shown and rethrown, so the caller stops as well. Once the session is gone
    // it is only rethrown, since handling a 401 or 403 would revoke access for the workspace open
    // now.
    if (!asked.gone())
        handle(failure);
    std::rethrow_exception(failure);
}

// Settles a failed operation in one of two ways: without a server id it is queued again as a new
// item, with one it is marked as accepted under that id and nothing is sent. Neither may run
// during a sync, which works on the same operations.
QCoro::Task<> DudidirStore::resolve(QString operationId, std::optional<QString> serverId) {
    if (m_syncing)
        throw DudidirError::invalid(QStringLiteral("Wait for sync to finish."));

    if (!serverId) {
        change([&](Workspace &workspace) {
            const qsizetype at = workspace.operations.indexWhere([&](const Operation &operation) {
                return operation.id == operationId && operation.state == Delivery::attention;
            });
            if (at < 0)
                throw DudidirError::scope();
            Operation &found = workspace.operations[at];
            found.state = Delivery::pending;
            // Cleared so that the operation counts as one whose write has not begun.
            found.writeStarted = false;
            found.message = QStringLiteral("You chose to send this as a separate item");
        });
        co_return;
    }

    const Session asked = session();
    // The choices are read again instead of relying on the list shown earlier. If the service now
    // offers "a" and "b" and the user picked "c", an error is thrown and the operation stays as it
    // was.
    QCoro::Task<QList<ResolutionChoice>> reading = resolutionChoices(operationId);
    const QList<ResolutionChoice> choices = co_await reading;
    if (asked.gone())
        co_return;
    const bool offered = std::any_of(choices.cbegin(), choices.cend(),
                                     [&](const ResolutionChoice &choice) { return choice.id == *serverId; });
    if (!offered)
        throw DudidirError::invalid(QStringLiteral("That evaluation changed. Refresh before matching it."));

    change([&](Workspace &workspace) {
        // Looked up by id again, because the list may have changed during the wait; the scope
        // error comes before anything is altered.
        const qsizetype at = workspace.operations.indexWhere(
            [&](const Operation &operation) { return operation.id == operationId; });
        if (at < 0)
            throw DudidirError::scope();
        Operation *const found = &workspace.operations[at];
        found->state = Delivery::accepted;
        found->serverId = serverId;
        found->message = QStringLiteral("Matched to the ORV evaluation you selected");
        // The evaluation behind the operation takes the same server id in the same change, so the
        // two do not disagree about the match.
        for (Evaluation &evaluation : workspace.evaluations) {
            if (evaluation.id == found->entityId) {
                evaluation.serverId = serverId;
                break;
            }
        }
    });
}

void DudidirStore::startResolutionChoices(const QString &operationId) {
    const QPointer<DudidirStore> self(this);
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<DudidirStore> self, QString operationId) -> QCoro::Task<> {
        try {
            QCoro::Task<QList<ResolutionChoice>> reading = self->resolutionChoices(operationId);
            const QList<ResolutionChoice> choices = co_await reading;
            // The store may have been destroyed during the wait, so the guarded pointer is tested
            // before it is used again.
            if (!self)
                co_return;
            QVariantList list;
            for (const ResolutionChoice &choice : choices)
                list.append(QVariantMap{{QStringLiteral("id"), choice.id},
                                        {QStringLiteral("createdAt"), choice.createdAt}});
            emit self->resolutionChoicesRead(operationId, list);
        } catch (...) {
            // The sheet shows its failures in the alert; a failure of the service is there already.
            if (self)
                self->setError(alertText(std::current_exception()));
        }
    }(self, operationId);
}

void DudidirStore::startResolve(const QString &operationId, const QVariant &serverId) {
    const QPointer<DudidirStore> self(this);
    std::optional<QString> chosen;
    // Only a string counts as a choice. Null or undefined from QML leaves it unset, which resolve
    // takes as sending a separate item; an empty string is still a choice and must be among those
    // offered.
    if (serverId.typeId() == QMetaType::QString)
        chosen = serverId.toString();
    [](QPointer<DudidirStore> self, QString operationId, std::optional<QString> chosen) -> QCoro::Task<> {
        try {
            QCoro::Task<> resolving = self->resolve(operationId, chosen);
            co_await resolving;
        } catch (...) {
            if (self)
                self->setError(alertText(std::current_exception()));
        }
    }(self, operationId, chosen);
}
