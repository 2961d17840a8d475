#include "SyncQueueModel.h"

#include "SessionDay.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

template <class T> QList<T> listOf(const QVariant &handle) {
    return handle.metaType() == QMetaType::fromType<QList<T>>() ? handle.value<QList<T>>() : QList<T>();
}

QVariantMap mapOf(const SyncViewLogic::Row &row) {
    return QVariantMap{
        {QStringLiteral("id"), row.id},
        {QStringLiteral("title"), row.title},
        {QStringLiteral("message"), row.message},
        {QStringLiteral("production"), row.production},
        {QStringLiteral("symbol"), row.symbol},
        {QStringLiteral("badge"), row.badge},
        {QStringLiteral("badgeTone"), row.badgeTone},
        {QStringLiteral("attention"), row.attention},
    };
}

} // namespace

SyncQueueModel::SyncQueueModel(QObject *parent)
    : QAbstractListModel(parent) {}

void SyncQueueModel::setOperations(const QVariant &operations) {
    m_operationsHandle = operations;
    QList<Operation> next = listOf<Operation>(operations);
    if (m_complete)
        follow(std::move(next));
    else
        m_operations = std::move(next);
    emit operationsChanged();
}

void SyncQueueModel::setDays(const QVariant &days) {
    m_daysHandle = days;
    // Most changes of the days (a check-in) name nobody differently.
    TalentNames names(listOf<SessionDay>(days));
    if (!(names == m_names)) {
        m_names = std::move(names);
        if (m_complete) {
            for (qsizetype place = 0; place < m_operations.size(); ++place)
                refresh(place);
        }
    }
    emit daysChanged();
}

void SyncQueueModel::setProductions(const QVariant &productions) {
    m_productionsHandle = productions;
    QList<Production> next = listOf<Production>(productions);
    if (next != m_productions) {
        m_productions = std::move(next);
        if (m_complete)
            rebuild();
    }
    emit productionsChanged();
}

void SyncQueueModel::setHasWorkspace(bool hasWorkspace) {
    if (hasWorkspace == m_hasWorkspace)
        return;
    m_hasWorkspace = hasWorkspace;
    if (m_complete)
        rebuild();
    emit hasWorkspaceChanged();
}

int SyncQueueModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SyncQueueModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || role != RecordRole)
        return {};
    return mapOf(m_rows.at(shownAt(index.row())));
}

QHash<int, QByteArray> SyncQueueModel::roleNames() const {
    return {{RecordRole, "record"}};
}

void SyncQueueModel::classBegin() {
    m_complete = false;
}

void SyncQueueModel::componentComplete() {
    m_complete = true;
    rebuild();
}

bool SyncQueueModel::listed(const Operation &operation) const {
    return std::any_of(m_productions.cbegin(), m_productions.cend(),
                       [&](const Production &production) { return production.id == operation.productionId; });
}

SyncViewLogic::Row SyncQueueModel::rowOf(const Operation &operation) const {
    return SyncViewLogic::row(operation, m_hasWorkspace, m_names, m_productions);
}

void SyncQueueModel::follow(QList<Operation> next) {
    if (next.isSharedWith(m_operations))
        return;
    // Operations keep their places as they are delivered, and new ones join at the end. The accepted ones
    // of a long day compare at once: the new queue shares their texts with the one before.
    const qsizetype kept = m_operations.size();
    QList<qsizetype> changed;
    bool inPlace = next.size() >= kept;
    for (qsizetype place = 0; inPlace && place < kept; ++place) {
        const Operation &before = m_operations.at(place);
        const Operation &after = next.at(place);
        if (after.id != before.id)
            inPlace = false;
        else if (!(after == before))
            changed.append(place);
    }
    m_operations = std::move(next);
    if (!inPlace) {
        rebuild();
        return;
    }
    for (const qsizetype place : std::as_const(changed))
        refresh(place);

    // The new operations' rows go to the top, all at once.
    QList<SyncViewLogic::Row> added;
    for (qsizetype place = kept; place < m_operations.size(); ++place) {
        const Operation &operation = m_operations.at(place);
        if (!listed(operation)) {
            m_rowOf.append(-1);
            continue;
        }
        m_rowOf.append(m_rows.size() + added.size());
        added.append(rowOf(operation));
    }
    if (!added.isEmpty()) {
        beginInsertRows({}, 0, int(added.size() - 1));
        m_rows.append(added);
        endInsertRows();
        emit countChanged();
    }
    for (qsizetype place = kept; place < m_operations.size(); ++place)
        resolve(place);
}

void SyncQueueModel::refresh(qsizetype place) {
    const qsizetype row = m_rowOf.at(place);
    if (row < 0)
        return;
    SyncViewLogic::Row shown = rowOf(m_operations.at(place));
    if (!(shown == m_rows.at(row))) {
        m_rows[row] = std::move(shown);
        const QModelIndex at = index(shownAt(row));
        emit dataChanged(at, at, {RecordRole});
    }
    resolve(place);
}

void SyncQueueModel::resolve(qsizetype place) {
    const Operation &operation = m_operations.at(place);
    if (m_rowOf.at(place) >= 0 && SyncViewLogic::resolvable(operation))
        m_resolve.put({operation, SyncViewLogic::resolveLabel(operation, m_hasWorkspace, m_names), place});
    else
        m_resolve.remove(operation.id);
}

void SyncQueueModel::rebuild() {
    const qsizetype before = m_rows.size();
    QList<SyncResolveModel::Entry> resolvable;
    beginResetModel();
    m_rows.clear();
    m_rowOf.clear();
    m_rowOf.reserve(m_operations.size());
    for (qsizetype place = 0; place < m_operations.size(); ++place) {
        const Operation &operation = m_operations.at(place);
        if (!listed(operation)) {
            m_rowOf.append(-1);
            continue;
        }
        m_rowOf.append(m_rows.size());
        m_rows.append(rowOf(operation));
        if (SyncViewLogic::resolvable(operation))
            resolvable.append(
                {operation, SyncViewLogic::resolveLabel(operation, m_hasWorkspace, m_names), place});
    }
    endResetModel();
    m_resolve.reset(std::move(resolvable));
    if (before != m_rows.size())
        emit countChanged();
}
