#pragma once

#include "RecordVariant.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <optional>

// A list of the store's records for a Repeater or ListView that keeps each row's delegate as long as a
// record with its key stays in the list. The store publishes whole new lists on every change; fed straight to
// a view they would rebuild every row, closing what a row has open (a sheet) and losing its state. Here a
// changed record only updates its row, and rows are inserted, removed and moved by key, neighbouring rows
// together. A change of many rows scattered over a long list (more than 64 separate runs of removed or
// inserted rows, as a new search brings) replaces all rows instead, in one removal and one insertion: views
// give the rows they show the new records, which costs them less than thousands of separate changes.
//
//   Repeater {
//       model: KeyedListModel { values: page.today.glance }       // maps, keyed by "id" unless `key` says
//       delegate: PersonRow { required property var record; person: record }
//   }
//
// The rows may instead come as records held by C++ (`records`, a handle of a list of people or takes, such
// as DudidirStore.filteredPeopleRecords): they are keyed by their id, compared as records, and each becomes
// the map a delegate reads only when its row is first read, so that a long list costs no conversion for rows
// no view shows. Nor does it cost a comparison: a row no view has read yet is not compared or signalled when
// the same people come again, since nothing shows what it held.
//
// Any other list of rows a page's logic works out in C++ (a schedule's day cards, a board's names) is handed
// over the same way, as KeyedListModel::handle(rows): each row has a text `id` and `operator==`, and shows as
// its keyed JSON's map or, for rows that are no record, as the map its `map()` gives.
//
// Records without a key, or a list in which a key appears twice, are shown as given, with every row rebuilt.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QVariant records READ records WRITE setRecords NOTIFY recordsChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RecordRole = Qt::UserRole + 1, KeyRole };

    using QAbstractListModel::QAbstractListModel;

    // The rows' maps, in order.
    QVariantList values() const;
    void setValues(const QVariantList &values);
    const QVariant &records() const { return m_records; }
    // A list of people, takes or rows handed over by handle() as C++ holds them; anything else empties the
    // list.
    void setRecords(const QVariant &records);
    const QString &key() const { return m_key; }
    void setKey(const QString &key);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A list of rows for `records`, as C++ holds it: nothing is converted until a view reads a row.
    template <class L> static QVariant handle(const L &rows) {
        using R = typename L::value_type;
        static_assert(std::is_same_v<L, Json::List<R>>, "rows come in the list their type is kept in");
        static const bool known = (kinds().insert(QMetaType::fromType<L>().id(), &kindOf<R>()), true);
        Q_UNUSED(known)
        return QVariant::fromValue(rows);
    }

signals:
    void valuesChanged();
    void recordsChanged();
    void keyChanged();
    void countChanged();

private:
    // How rows of records held by C++ are compared and shown; none for rows given as maps.
    struct Kind {
        bool (*same)(const QVariant &list, qsizetype at, const QVariant &otherList, qsizetype otherAt);
        // Whether two places hold the very same record (shared, not a copy): then key and record are alike
        // without reading the record.
        bool (*identical)(const QVariant &list, qsizetype at, const QVariant &otherList, qsizetype otherAt);
        QVariant (*map)(const QVariant &list, qsizetype at);
        qsizetype (*size)(const QVariant &list);
        QString (*key)(const QVariant &list, qsizetype at);
        // Whether two lists share their data, so that they hold the same rows.
        bool (*shared)(const QVariant &list, const QVariant &otherList);
        // The first place from `from` on where two lists do not hold the very same record, or the size of the
        // shorter one.
        qsizetype (*nextDifferent)(const QVariant &list, const QVariant &otherList, qsizetype from);
    };
    struct Row {
        QString key;
        // The map; or, for records, the whole list they came in (shared, not copied) with `at` the record's
        // place in it.
        QVariant value;
        qsizetype at = -1;
        const Kind *kind = nullptr;
        // The record's map, made when the row is first read.
        mutable QVariant shown;
    };
    template <class R> static const Json::List<R> &listOf(const QVariant &list) {
        return *static_cast<const Json::List<R> *>(list.constData());
    }
    template <class R> static const Kind &kindOf() {
        static const Kind kind{
            [](const QVariant &list, qsizetype at, const QVariant &otherList, qsizetype otherAt) {
                return listOf<R>(list).at(at) == listOf<R>(otherList).at(otherAt);
            },
            [](const QVariant &list, qsizetype at, const QVariant &otherList, qsizetype otherAt) {
                return &listOf<R>(list).at(at) == &listOf<R>(otherList).at(otherAt);
            },
            [](const QVariant &list, qsizetype at) {
                if constexpr (Json::Record<R>)
                    return QVariant(RecordVariant::map(listOf<R>(list).at(at)));
                else
                    return QVariant(listOf<R>(list).at(at).map());
            },
            [](const QVariant &list) { return listOf<R>(list).size(); },
            [](const QVariant &list, qsizetype at) { return listOf<R>(list).at(at).id; },
            [](const QVariant &list, const QVariant &otherList) {
                return listOf<R>(list).isSharedWith(listOf<R>(otherList));
            },
            [](const QVariant &list, const QVariant &otherList, qsizetype from) {
                const Json::List<R> &one = listOf<R>(list);
                const Json::List<R> &other = listOf<R>(otherList);
                if constexpr (std::is_same_v<Json::List<R>, RecordList<R>>) {
                    return one.nextDifferent(other, from);
                } else {
                    const qsizetype end = std::min(one.size(), other.size());
                    while (from < end && &one.at(from) == &other.at(from))
                        ++from;
                    return std::min(from, end);
                }
            },
        };
        return kind;
    }
    // The kind of each list type handle() has handed over, by the list's meta type.
    static QHash<int, const Kind *> &kinds();
    static QList<Row> rowsOf(const QVariant &records, const Kind *kind);

    QList<Row> mapRows(const QVariantList &values) const;
    static bool same(const Row &a, const Row &b);
    // The rows' keys; nothing when a row has none or shares it with another.
    static std::optional<QSet<QString>> keysOf(const QList<Row> &rows);
    // The runs of neighbouring rows from `from` to before `to` whose keys `keys` lacks, counted until there
    // are `enough`: a change of more runs than the rows are worth moving one by one is known from its first
    // rows.
    static qsizetype runsMissing(const QList<Row> &rows, qsizetype from, qsizetype to,
                                 const QSet<QString> &keys, qsizetype enough);
    // When `records` have the keys of the rows shown, in the same order, takes them in, signalling only the
    // records that changed, and is true; otherwise changes nothing and is false. Each row of records shows
    // the record at its place in `m_records`: only the places where the new list holds other records are
    // looked at.
    bool refreshed(const QVariant &records, const Kind *kind);
    // When `records` are fewer of the very records the rows show, in their order (a search typed further),
    // removes the other rows and is true; otherwise changes nothing and is false. Neither list's keys are
    // looked up: the records are known by their address.
    bool narrowed(const QVariant &records, const Kind *kind);
    // Removes the rows `keeps` (asked with a row's place before) is false of, each run of neighbours at once:
    // the rows are walked once from the top, views reading them through rowAt() meanwhile.
    template <class Keeps> void removeRowsExcept(Keeps keeps);
    void apply(QList<Row> rows);
    void reset(QList<Row> rows, std::optional<QSet<QString>> keys);
    // Every row at once: the rows in place take the new records (one change), the rest leave or arrive at the
    // end (one removal or insertion), so that views show the new records in the items they made, where a
    // reset, or a removal of all rows, would have them made afresh. `keys` are the new rows' keys, or none
    // to gather them when they are needed.
    void replaceAll(QList<Row> rows, std::optional<QSet<QString>> keys);
    void update(QList<Row> rows, QSet<QString> wanted);
    // The keys of the rows, gathered once while every row has one of its own.
    QSet<QString> &shownKeys();

    // The number of rows and the row at a place, also while an update takes rows from `m_rest` into
    // `m_rows`: the rows are those of `m_rows` followed by those of `m_rest` from `m_restAt` on.
    qsizetype size() const;
    const Row &rowAt(qsizetype at) const;

    QList<Row> m_rows;
    QList<Row> m_rest;
    qsizetype m_restAt = 0;
    // Whether every row has a key of its own; and, once gathered, those keys.
    bool m_keyed = false;
    std::optional<QSet<QString>> m_keys;
    QVariant m_records;
    QString m_key = QStringLiteral("id");
};
