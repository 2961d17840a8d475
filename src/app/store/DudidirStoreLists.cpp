/*
 * Hands QML the workspace's days and evaluations as record handles, or an empty list of the same
 * type when no workspace is open.
 */
#include "DudidirStore.h"

#include "RecordVariant.h"

// --- QML's handles of the workspace's own lists ---

QVariant DudidirStore::qmlDaysRecords() const {
    return m_workspace ? RecordVariant::handle(m_workspace->days)
                       : RecordVariant::handle(QList<SessionDay>());
}

QVariant DudidirStore::qmlEvaluationRecords() const {
    return m_workspace ? RecordVariant::handle(m_workspace->evaluations)
                       : RecordVariant::handle(QList<Evaluation>());
}
