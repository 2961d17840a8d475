/*
 * Keeps the resolve rows as one list ordered by each entry's place and announces every change to
 * the views in the narrowest form that covers it. Putting and removing both locate a row by
 * operation id with a linear scan, while a reset swaps the whole list. The count is signalled only
 * when the number of rows differs afterwards.
 */
#include "SyncResolveModel.h"

#include "store/RecordVariant.h"

#include <QVariantMap>

void SyncResolveModel::put(const Entry &entry) {
    const qsizetype at = find(entry.operation.id);
    if (at >= 0) {
        if (m_entries.at(at) == entry)
            return;
        // The row keeps its index even when the new entry has another place, so an operation that
        // moved in the queue must be removed and put again, or the list reset, to stay in order.
        m_entries[at] = entry;
        emit dataChanged(index(int(at)), index(int(at)), {RecordRole});
        return;
    }
    // Stops at the first entry whose place is not smaller: with places 2, 5 and 9, an entry at
    // place 7 is inserted at index 2. This relies on the list being ascending, which a reset takes
    // on trust from its caller.
    qsizetype before = 0;
    while (before < m_entries.size() && m_entries.at(before).place < entry.place)
        ++before;
    beginInsertRows({}, int(before), int(before));
    m_entries.insert(before, entry);
    endInsertRows();
    emit countChanged();
}

void SyncResolveModel::remove(const QString &operationId) {
    const qsizetype at = find(operationId);
    if (at < 0)
        return;
    beginRemoveRows({}, int(at), int(at));
    m_entries.remove(at);
    endRemoveRows();
    emit countChanged();
}

void SyncResolveModel::reset(QList<Entry> entries) {
    const qsizetype before = m_entries.size();
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    if (before != m_entries.size())
        emit countChanged();
}

int SyncResolveModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SyncResolveModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size() || role != RecordRole)
        return {};
    const Entry &entry = m_entries.at(index.row());
    return QVariantMap{
        {QStringLiteral("id"), entry.operation.id},
        {QStringLiteral("label"), entry.label},
        {QStringLiteral("operation"), RecordVariant::map(entry.operation)},
    };
}

QHash<int, QByteArray> SyncResolveModel::roleNames() const {
    return {{RecordRole, "record"}};
}

qsizetype SyncResolveModel::find(const QString &operationId) const {
    for (qsizetype at = 0; at < m_entries.size(); ++at) {
        if (m_entries.at(at).operation.id == operationId)
            return at;
    }
    return -1;
}
