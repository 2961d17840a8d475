#include "KeyedListModel.h"

#include "Person.h"
#include "RecordVariant.h"
#include "Take.h"

#include <QJSValue>
#include <QSet>
#include <QVariantMap>

#include <utility>

namespace {

// More separate runs of removed and inserted rows than this, and all rows are replaced at once.
constexpr qsizetype manyRuns = 64;

QVariant plain(const QVariant &value) {
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

} // namespace

QHash<int, const KeyedListModel::Kind *> &KeyedListModel::kinds() {
    // The store's own lists of people and takes are known from the start.
    static QHash<int, const Kind *> known{
        {QMetaType::fromType<Json::List<Person>>().id(), &kindOf<Person>()},
        {QMetaType::fromType<Json::List<Take>>().id(), &kindOf<Take>()},
    };
    return known;
}

bool KeyedListModel::refreshed(const QVariant &records, const Kind *kind) {
    const qsizetype count = kind->size(records);
    if (!m_keyed || count != m_rows.size())
        return false;
    // The very list shown: a view's binding read again because another of its inputs changed.
    if (m_records.metaType() == records.metaType() && kind->shared(m_records, records))
        return true;
    // A long list shares most of its records with the one before: those are passed over, a block at a time
    // where the lists share their blocks; rows given as maps are each looked at.
    const bool ofRecords = m_records.metaType() == records.metaType();
    const auto nextDifferent = [&](qsizetype from) {
        return ofRecords ? kind->nextDifferent(m_records, records, from) : std::min(from, count);
    };
    for (qsizetype row = nextDifferent(0); row < count; row = nextDifferent(row + 1)) {
        const Row &current = m_rows.at(row);
        if (current.kind == kind && kind->identical(current.value, current.at, records, row))
            continue;
        if (kind->key(records, row) != current.key)
            return false;
    }
    qsizetype changedFrom = -1;
    qsizetype different = nextDifferent(0);
    for (qsizetype row = 0; row <= count; ++row) {
        if (row < count) {
            Row &current = m_rows[row];
            // A row no view has read shows nothing that could be stale: it is only pointed at the new list,
            // without comparing its record (most of a long list is never shown).
            const bool unread = current.kind == kind && !current.shown.isValid();
            const bool looked = row == different;
            if (looked)
                different = nextDifferent(row + 1);
            if (looked && !unread &&
                (current.kind != kind || !kind->same(current.value, current.at, records, row))) {
                current = Row{current.key, records, row, kind, {}};
                if (changedFrom < 0)
                    changedFrom = row;
                continue;
            }
            // The same record, now read from the new list; its map stays.
            current.value = records;
            current.at = row;
        }
        if (changedFrom >= 0) {
            emit dataChanged(index(int(changedFrom)), index(int(row - 1)));
            changedFrom = -1;
        }
    }
    return true;
}

template <class Keeps> void KeyedListModel::removeRowsExcept(Keeps keeps) {
    m_rest = std::exchange(m_rows, {});
    m_restAt = 0;
    m_rows.reserve(m_rest.size());
    while (m_restAt < m_rest.size()) {
        if (keeps(m_restAt)) {
            m_rows.append(std::move(m_rest[m_restAt++]));
            continue;
        }
        qsizetype end = m_restAt + 1;
        while (end < m_rest.size() && !keeps(end))
            ++end;
        const int first = int(m_rows.size());
        beginRemoveRows({}, first, first + int(end - m_restAt) - 1);
        m_restAt = end;
        endRemoveRows();
    }
    m_rest.clear();
    m_restAt = 0;
}

bool KeyedListModel::narrowed(const QVariant &records, const Kind *kind) {
    const qsizetype count = kind->size(records);
    // The same count is either the very rows shown, or others.
    if (!m_keyed || count >= m_rows.size())
        return false;
    const auto holds = [&](const Row &row, qsizetype at) {
        return at < count && row.kind == kind && kind->identical(row.value, row.at, records, at);
    };
    // Each record is found in the first row after the last one found that holds it: each row's key is its
    // own, so the rows hold each record once. Runs of rows in between go.
    qsizetype found = 0;
    qsizetype runs = 0;
    bool inRun = false;
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        const bool kept = holds(m_rows.at(row), found);
        if (kept)
            ++found;
        else if (!inRun)
            ++runs;
        inRun = !kept;
    }
    if (found < count)
        return false;
    if (runs > manyRuns) {
        replaceAll(rowsOf(records, kind), std::nullopt);
        return true;
    }
    const qsizetype before = m_rows.size();
    // A row's next place is the number of rows kept so far.
    removeRowsExcept([&](qsizetype at) { return holds(m_rest.at(at), m_rows.size()); });
    // The same records, now read from the new list; their maps stay.
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        m_rows[at].value = records;
        m_rows[at].at = at;
    }
    // The keys left are gathered when a change needs them.
    m_keys.reset();
    if (before != m_rows.size())
        emit countChanged();
    return true;
}

QList<KeyedListModel::Row> KeyedListModel::rowsOf(const QVariant &records, const Kind *kind) {
    const qsizetype count = kind->size(records);
    QList<Row> rows;
    rows.reserve(count);
    for (qsizetype at = 0; at < count; ++at)
        rows.append(Row{kind->key(records, at), records, at, kind, {}});
    return rows;
}

QVariantList KeyedListModel::values() const {
    QVariantList out;
    out.reserve(size());
    for (int row = 0; row < size(); ++row)
        out.append(data(index(row), RecordRole));
    return out;
}

void KeyedListModel::setValues(const QVariantList &values) {
    m_records = QVariant();
    apply(mapRows(values));
    emit valuesChanged();
}

void KeyedListModel::setRecords(const QVariant &records) {
    // The same rows, some of them changed (a check-in), need no more than a look at each row.
    if (const Kind *kind = kinds().value(records.metaType().id())) {
        if (!refreshed(records, kind) && !narrowed(records, kind))
            apply(rowsOf(records, kind));
    } else {
        apply({});
    }
    m_records = records;
    emit recordsChanged();
}

void KeyedListModel::setKey(const QString &key) {
    if (key == m_key)
        return;
    m_key = key;
    // Rows given as maps are keyed again; records keep their ids.
    if (!m_records.isValid()) {
        QList<Row> rows = mapRows(values());
        std::optional<QSet<QString>> keys = keysOf(rows);
        reset(std::move(rows), std::move(keys));
    }
    emit keyChanged();
}

int KeyedListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= size())
        return {};
    const Row &row = rowAt(index.row());
    if (role == RecordRole) {
        if (!row.kind)
            return row.value;
        if (!row.shown.isValid())
            row.shown = row.kind->map(row.value, row.at);
        return row.shown;
    }
    if (role == KeyRole)
        return row.key;
    return {};
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    return {{RecordRole, "record"}, {KeyRole, "key"}};
}

QList<KeyedListModel::Row> KeyedListModel::mapRows(const QVariantList &values) const {
    QList<Row> rows;
    rows.reserve(values.size());
    for (const QVariant &value : values) {
        const QVariant map = plain(value);
        rows.append(Row{map.toMap().value(m_key).toString(), map, -1, nullptr, {}});
    }
    return rows;
}

bool KeyedListModel::same(const Row &a, const Row &b) {
    if (a.kind != b.kind)
        return false;
    return a.kind ? a.kind->same(a.value, a.at, b.value, b.at) : a.value == b.value;
}

std::optional<QSet<QString>> KeyedListModel::keysOf(const QList<Row> &rows) {
    QSet<QString> keys;
    keys.reserve(rows.size());
    for (const Row &row : rows) {
        if (row.key.isEmpty())
            return std::nullopt;
        const qsizetype before = keys.size();
        keys.insert(row.key);
        if (keys.size() == before)
            return std::nullopt;
    }
    return keys;
}

qsizetype KeyedListModel::runsMissing(const QList<Row> &rows, qsizetype from, qsizetype to,
                                      const QSet<QString> &keys, qsizetype enough) {
    qsizetype runs = 0;
    bool inRun = false;
    for (qsizetype row = from; row < to && runs < enough; ++row) {
        const bool missing = !keys.contains(rows.at(row).key);
        if (missing && !inRun)
            ++runs;
        inRun = missing;
    }
    return runs;
}

void KeyedListModel::apply(QList<Row> rows) {
    std::optional<QSet<QString>> keys = keysOf(rows);
    if (keys && m_keyed)
        update(std::move(rows), std::move(*keys));
    else
        reset(std::move(rows), std::move(keys));
}

void KeyedListModel::reset(QList<Row> rows, std::optional<QSet<QString>> keys) {
    const qsizetype before = m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    m_keyed = keys.has_value();
    m_keys = std::move(keys);
    endResetModel();
    if (before != m_rows.size())
        emit countChanged();
}

void KeyedListModel::replaceAll(QList<Row> rows, std::optional<QSet<QString>> keys) {
    const qsizetype before = m_rows.size();
    const qsizetype after = rows.size();
    if (before > after) {
        beginRemoveRows({}, int(after), int(before - 1));
        m_rows.resize(after);
        endRemoveRows();
    }
    m_keyed = true;
    m_keys = std::move(keys);
    if (after > before) {
        beginInsertRows({}, int(before), int(after - 1));
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
    }
    // The rows that stayed in place show their new records in the items views made for them.
    if (std::min(before, after) > 0)
        emit dataChanged(index(0), index(int(std::min(before, after) - 1)));
    if (before != after)
        emit countChanged();
}

QSet<QString> &KeyedListModel::shownKeys() {
    if (!m_keys)
        m_keys = keysOf(m_rows);
    return *m_keys;
}

qsizetype KeyedListModel::size() const {
    return m_rows.size() + m_rest.size() - m_restAt;
}

const KeyedListModel::Row &KeyedListModel::rowAt(qsizetype at) const {
    return at < m_rows.size() ? m_rows.at(at) : m_rest.at(m_restAt + at - m_rows.size());
}

void KeyedListModel::update(QList<Row> rows, QSet<QString> wanted) {
    // Rows that keep their keys in their places at the top and at the bottom (all but one or two after a
    // check-in) are passed over by comparing their keys; the sets of keys are consulted only between them.
    qsizetype head = 0;
    while (head < m_rows.size() && head < rows.size() && m_rows.at(head).key == rows.at(head).key)
        ++head;
    qsizetype tail = 0;
    while (tail < m_rows.size() - head && tail < rows.size() - head &&
           m_rows.at(m_rows.size() - 1 - tail).key == rows.at(rows.size() - 1 - tail).key)
        ++tail;
    // A change of many rows here and there at once (a new search over a long list) replaces them all: views
    // handle that faster than thousands of separate removals and insertions.
    const qsizetype removals = runsMissing(m_rows, head, m_rows.size() - tail, wanted, manyRuns + 1);
    if (removals + runsMissing(rows, head, rows.size() - tail, shownKeys(), manyRuns + 1 - removals) >
        manyRuns) {
        replaceAll(std::move(rows), std::move(wanted));
        return;
    }

    const qsizetype before = m_rows.size();
    // Whether the row at `at` of the rows before stays where it is, and the same of the new rows.
    const auto keptBefore = [&](qsizetype at) { return at < head || at >= before - tail; };
    const auto keptAfter = [&](qsizetype at) { return at < head || at >= rows.size() - tail; };

    // Rows whose records left the list go first, then each place in turn gets its record; each pass walks the
    // rows once from the top, taking them from `m_rest` into `m_rows` as it goes, so that a removal or
    // insertion in the middle moves nothing else.
    removeRowsExcept([&](qsizetype at) { return keptBefore(at) || wanted.contains(m_rest.at(at).key); });

    // Then each place in turn gets its record: already there, moved up from further down, or new (each run
    // of new neighbours inserted at once). Of the keys the rows had, those still here are wanted ones.
    const QSet<QString> present = std::move(shownKeys());
    m_keys = std::move(wanted);
    m_rest = std::exchange(m_rows, {});
    m_restAt = 0;
    m_rows.reserve(rows.size());
    qsizetype changedFrom = -1;
    const auto flushChanged = [&] {
        if (changedFrom < 0)
            return;
        emit dataChanged(index(int(changedFrom)), index(int(m_rows.size() - 1)));
        changedFrom = -1;
    };
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString &key = rows.at(row).key;
        if (!keptAfter(row) && !present.contains(key)) {
            flushChanged();
            qsizetype last = row;
            while (last + 1 < rows.size() && !keptAfter(last + 1) && !present.contains(rows.at(last + 1).key))
                ++last;
            beginInsertRows({}, int(row), int(last));
            for (qsizetype at = row; at <= last; ++at)
                m_rows.append(rows.at(at));
            endInsertRows();
            row = last;
            continue;
        }
        if (m_rest.at(m_restAt).key != key) {
            flushChanged();
            qsizetype found = m_restAt + 1;
            while (m_rest.at(found).key != key)
                ++found;
            const int from = int(row + found - m_restAt);
            beginMoveRows({}, from, from, {}, int(row));
            m_rest.move(found, m_restAt);
            endMoveRows();
        }
        Row current = std::move(m_rest[m_restAt++]);
        // As when the same rows come again, a row no view has read is not compared.
        const bool unread = current.kind && current.kind == rows.at(row).kind && !current.shown.isValid();
        if (unread || same(current, rows.at(row))) {
            flushChanged();
            // The same record, now read from the new list; its map stays.
            current.value = rows.at(row).value;
            current.at = rows.at(row).at;
            m_rows.append(std::move(current));
            continue;
        }
        m_rows.append(rows.at(row));
        if (changedFrom < 0)
            changedFrom = row;
    }
    flushChanged();
    m_rest.clear();
    m_restAt = 0;
    if (before != m_rows.size())
        emit countChanged();
}
