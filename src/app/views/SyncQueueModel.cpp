#include "SyncQueueModel.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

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

// Whether `after` is `before` copied and left as it was: every text still the same shared text, every other
// field equal. When the store changes one operation of the queue it copies the others, which compare here
// without their texts being read.
bool copied(const Operation &after, const Operation &before) {
    const auto shared = [](const QString &a, const QString &b) {
        return a.size() == b.size() && a.constData() == b.constData();
    };
    return shared(after.id, before.id) && shared(after.ownerId, before.ownerId) &&
           shared(after.productionId, before.productionId) && shared(after.auditionId, before.auditionId) &&
           shared(after.kind, before.kind) && shared(after.entityId, before.entityId) &&
           after.createdAt == before.createdAt && after.state == before.state &&
           after.attempts == before.attempts && after.writeStarted == before.writeStarted &&
           after.confirmCheckIn == before.confirmCheckIn && after.autoSync == before.autoSync &&
           shared(after.message, before.message) &&
           after.serverId.has_value() == before.serverId.has_value() &&
           (!after.serverId || shared(*after.serverId, *before.serverId));
}

} // namespace

SyncQueueModel::SyncQueueModel(QObject *parent)
    : QAbstractListModel(parent) {}

void SyncQueueModel::setStore(DudidirStore *store) {
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    // Every change of the workspace signals this, whatever else it signals.
    if (m_store)
        connect(m_store, &DudidirStore::workspaceChanged, this, &SyncQueueModel::takeWorkspace);
    takeWorkspace();
    emit storeChanged();
}

void SyncQueueModel::takeWorkspace() {
    const Workspace *workspace = m_store && m_store->workspace() ? &*m_store->workspace() : nullptr;
    // Each part compares at once when the change left it alone: its list is still the one taken before.
    setHasWorkspace(workspace != nullptr);
    setProductions(workspace ? workspace->productions : QList<Production>());
    setDays(workspace ? workspace->days : QList<SessionDay>());
    setOperations(workspace ? workspace->operations : RecordList<Operation>());
}

void SyncQueueModel::setOperations(const RecordList<Operation> &operations) {
    if (m_complete)
        follow(operations);
    else
        m_operations = operations;
}

void SyncQueueModel::setDays(const QList<SessionDay> &days) {
    if (days.isSharedWith(m_days))
        return;
    // Most changes of the days (a check-in) name nobody differently.
    const bool alike = TalentNames::nameAlike(m_days, days);
    m_days = days;
    if (alike)
        return;
    TalentNames names(days);
    if (names == m_names)
        return;
    m_names = std::move(names);
    if (m_complete) {
        for (qsizetype place = 0; place < m_operations.size(); ++place)
            refresh(place);
    }
}

void SyncQueueModel::setProductions(const QList<Production> &productions) {
    if (productions == m_productions)
        return;
    m_productions = productions;
    if (m_complete)
        rebuild();
}

void SyncQueueModel::setHasWorkspace(bool hasWorkspace) {
    if (hasWorkspace == m_hasWorkspace)
        return;
    m_hasWorkspace = hasWorkspace;
    if (m_complete)
        rebuild();
}

int SyncQueueModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SyncQueueModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || role != RecordRole)
        return {};
    const Slot &slot = m_rows.at(shownAt(index.row()));
    if (!slot.shown)
        slot.shown = rowOf(m_operations.at(slot.place));
    return mapOf(*slot.shown);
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

void SyncQueueModel::follow(RecordList<Operation> next) {
    if (next.isSharedWith(m_operations))
        return;
    // Operations keep their places as they are delivered, and new ones join at the end. The accepted ones
    // of a long day compare at once: the new queue shares them, or at least their texts, with the one before.
    const qsizetype kept = m_operations.size();
    QList<qsizetype> changed;
    bool inPlace = next.size() >= kept;
    for (qsizetype place = 0; inPlace && place < kept; ++place) {
        if (next.sameRecord(m_operations, place))
            continue;
        const Operation &before = m_operations.at(place);
        const Operation &after = next.at(place);
        if (copied(after, before))
            continue;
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
    QList<Slot> added;
    for (qsizetype place = kept; place < m_operations.size(); ++place) {
        if (!listed(m_operations.at(place))) {
            m_rowOf.append(-1);
            continue;
        }
        m_rowOf.append(m_rows.size() + added.size());
        added.append(Slot{place, {}});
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
    // A row no view has read is made from the queue as it stands when one does.
    const Slot &slot = m_rows.at(row);
    if (slot.shown) {
        SyncViewLogic::Row shown = rowOf(m_operations.at(place));
        if (!(shown == *slot.shown)) {
            slot.shown = std::move(shown);
            const QModelIndex at = index(shownAt(row));
            emit dataChanged(at, at, {RecordRole});
        }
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
        m_rows.append(Slot{place, {}});
        if (SyncViewLogic::resolvable(operation))
            resolvable.append(
                {operation, SyncViewLogic::resolveLabel(operation, m_hasWorkspace, m_names), place});
    }
    endResetModel();
    m_resolve.reset(std::move(resolvable));
    if (before != m_rows.size())
        emit countChanged();
}
