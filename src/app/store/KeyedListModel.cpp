#include "KeyedListModel.h"

#include <QJSValue>
#include <QSet>
#include <QVariantMap>

namespace {

QVariant plain(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

} // namespace

void KeyedListModel::setValues(const QVariantList &values) {
    QVariantList incoming;
    incoming.reserve(values.size());
    for (const QVariant &value : values)
        incoming.append(plain(value));
    if (keyed(incoming) && keyed(m_values))
        update(incoming);
    else
        reset(incoming);
    emit valuesChanged();
}

void KeyedListModel::setKey(const QString &key) {
    if (key == m_key)
        return;
    m_key = key;
    reset(m_values);
    emit keyChanged();
}

int KeyedListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_values.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_values.size())
        return {};
    if (role == RecordRole)
        return m_values.at(index.row());
    if (role == KeyRole)
        return keyOf(m_values.at(index.row()));
    return {};
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    return {{RecordRole, "record"}, {KeyRole, "key"}};
}

QString KeyedListModel::keyOf(const QVariant &value) const {
    return value.toMap().value(m_key).toString();
}

bool KeyedListModel::keyed(const QVariantList &values) const {
    QSet<QString> seen;
    for (const QVariant &value : values) {
        const QString key = keyOf(value);
        if (key.isEmpty() || seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

void KeyedListModel::reset(const QVariantList &values) {
    const qsizetype before = m_values.size();
    beginResetModel();
    m_values = values;
    endResetModel();
    if (before != m_values.size())
        emit countChanged();
}

void KeyedListModel::update(const QVariantList &values) {
    const qsizetype before = m_values.size();
    QSet<QString> wanted;
    for (const QVariant &value : values)
        wanted.insert(keyOf(value));

    // Rows whose records left the list go first, from the end so that earlier rows keep their places.
    for (qsizetype row = m_values.size() - 1; row >= 0; --row) {
        if (!wanted.contains(keyOf(m_values.at(row)))) {
            beginRemoveRows({}, int(row), int(row));
            m_values.removeAt(row);
            endRemoveRows();
        }
    }

    // Then each place in turn gets its record: already there, moved up from further down, or new.
    for (qsizetype row = 0; row < values.size(); ++row) {
        const QVariant &value = values.at(row);
        const QString key = keyOf(value);
        qsizetype found = -1;
        for (qsizetype at = row; at < m_values.size(); ++at) {
            if (keyOf(m_values.at(at)) == key) {
                found = at;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, int(row), int(row));
            m_values.insert(row, value);
            endInsertRows();
            continue;
        }
        if (found != row) {
            beginMoveRows({}, int(found), int(found), {}, int(row));
            m_values.move(found, row);
            endMoveRows();
        }
        if (m_values.at(row) != value) {
            m_values[row] = value;
            const QModelIndex changed = index(int(row));
            emit dataChanged(changed, changed, {RecordRole});
        }
    }
    if (before != m_values.size())
        emit countChanged();
}
