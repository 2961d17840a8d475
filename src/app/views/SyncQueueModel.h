#pragma once

#include "Operation.h"
#include "Production.h"
#include "SessionDay.h"
#include "SyncResolveModel.h"
#include "SyncViewLogic.h"
#include "TalentNames.h"
#include "store/DudidirStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The sync page's queue: one row per queued operation of the workspace's productions, the most recently
// queued first, each read by a delegate as `record` (the fields of SyncViewLogic::Row); and its resolve rows.
// It reads the store's queue, days and productions straight from C++ when the store signals them changed
// (QML hands no list on, so none waits for its engine to collect it), and follows each new queue by the
// row: a changed operation changes its row, a queued one inserts its row, so that a sync that changes one
// operation at a time never reads the whole queue into rows again. Only an operation's place moving or
// leaving the queue, or other productions, show it afresh. A row is made when a view first reads it, and
// only rows read are signalled when they change. Talent are named from an index of the days, made again only
// when the days change.
//
//   SyncQueueModel { store: DudidirStore }
class SyncQueueModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(DudidirStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(SyncResolveModel *resolveRows READ resolveRows CONSTANT)

public:
    enum Role { RecordRole = Qt::UserRole + 1 };

    explicit SyncQueueModel(QObject *parent = nullptr);

    DudidirStore *store() const { return m_store; }
    // Follows the store's workspace from now on.
    void setStore(DudidirStore *store);

    // What the rows are made of, each taken in as it changes: the whole queue, every session day, the
    // productions, and whether a workspace is open.
    void setOperations(const RecordList<Operation> &operations);
    void setDays(const QList<SessionDay> &days);
    void setProductions(const QList<Production> &productions);
    void setHasWorkspace(bool hasWorkspace);
    SyncResolveModel *resolveRows() { return &m_resolve; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // QML sets every property before the rows are first made.
    void classBegin() override;
    void componentComplete() override;

signals:
    void storeChanged();
    void countChanged();

private:
    bool listed(const Operation &operation) const;
    SyncViewLogic::Row rowOf(const Operation &operation) const;
    // The view's row of a row kept in queue order.
    int shownAt(qsizetype row) const { return int(m_rows.size() - 1 - row); }
    // Follows the queue from the one held before to `next`.
    void follow(RecordList<Operation> next);
    // The rows of the operation at `place`, which changed, and its resolve row.
    void refresh(qsizetype place);
    void resolve(qsizetype place);
    // Every row made afresh.
    void rebuild();

    // Takes in the store's workspace as it stands.
    void takeWorkspace();

    QPointer<DudidirStore> m_store;
    bool m_hasWorkspace = false;
    bool m_complete = true;

    RecordList<Operation> m_operations;
    QList<Production> m_productions;
    // The days the names were taken from.
    QList<SessionDay> m_days;
    TalentNames m_names;
    // A listed operation's row: its place in the queue, and what it shows, made when a view first reads it
    // (a long day's queue shows a screenful of its thousands of rows).
    struct Slot {
        qsizetype place = -1;
        mutable std::optional<SyncViewLogic::Row> shown;
    };
    // The rows of the listed operations in queue order (the view shows them the other way round), and for
    // each operation of the queue its row, or -1 when its production is not listed.
    QList<Slot> m_rows;
    QList<qsizetype> m_rowOf;
    SyncResolveModel m_resolve;
};
