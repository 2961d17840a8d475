#pragma once

#include "Operation.h"
#include "Production.h"
#include "SyncResolveModel.h"
#include "SyncViewLogic.h"
#include "TalentNames.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The sync page's queue: one row per queued operation of the workspace's productions, the most recently
// queued first, each read by a delegate as `record` (the fields of SyncViewLogic::Row); and its resolve rows.
// It takes the store's lists as C++ holds them (DudidirStore.operationRecords, dayRecords and
// productionRecords) and follows each new queue by the row: a changed operation changes its row, a queued
// one inserts its row, so that a sync that changes one operation at a time never reads the whole queue into
// rows again. Only an operation's place moving or leaving the queue, or other productions, show it afresh.
// Talent are named from an index of the days, made again only when the days change.
//
//   SyncQueueModel {
//       operations: DudidirStore.operationRecords
//       days: DudidirStore.dayRecords
//       productions: DudidirStore.productionRecords
//       hasWorkspace: DudidirStore.hasWorkspace
//   }
class SyncQueueModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant operations READ operations WRITE setOperations NOTIFY operationsChanged)
    Q_PROPERTY(QVariant days READ days WRITE setDays NOTIFY daysChanged)
    Q_PROPERTY(QVariant productions READ productions WRITE setProductions NOTIFY productionsChanged)
    Q_PROPERTY(bool hasWorkspace READ hasWorkspace WRITE setHasWorkspace NOTIFY hasWorkspaceChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(SyncResolveModel *resolveRows READ resolveRows CONSTANT)

public:
    enum Role { RecordRole = Qt::UserRole + 1 };

    explicit SyncQueueModel(QObject *parent = nullptr);

    const QVariant &operations() const { return m_operationsHandle; }
    // A list of operations as C++ holds them; anything else empties the queue. Likewise the days and the
    // productions.
    void setOperations(const QVariant &operations);
    const QVariant &days() const { return m_daysHandle; }
    void setDays(const QVariant &days);
    const QVariant &productions() const { return m_productionsHandle; }
    void setProductions(const QVariant &productions);
    bool hasWorkspace() const { return m_hasWorkspace; }
    void setHasWorkspace(bool hasWorkspace);
    SyncResolveModel *resolveRows() { return &m_resolve; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // QML sets every property before the rows are first made.
    void classBegin() override;
    void componentComplete() override;

signals:
    void operationsChanged();
    void daysChanged();
    void productionsChanged();
    void hasWorkspaceChanged();
    void countChanged();

private:
    bool listed(const Operation &operation) const;
    SyncViewLogic::Row rowOf(const Operation &operation) const;
    // The view's row of a row kept in queue order.
    int shownAt(qsizetype row) const { return int(m_rows.size() - 1 - row); }
    // Follows the queue from the one held before to `next`.
    void follow(QList<Operation> next);
    // The rows of the operation at `place`, which changed, and its resolve row.
    void refresh(qsizetype place);
    void resolve(qsizetype place);
    // Every row made afresh.
    void rebuild();

    QVariant m_operationsHandle;
    QVariant m_daysHandle;
    QVariant m_productionsHandle;
    bool m_hasWorkspace = false;
    bool m_complete = true;

    QList<Operation> m_operations;
    QList<Production> m_productions;
    TalentNames m_names;
    // The rows of the listed operations in queue order (the view shows them the other way round), and for
    // each operation of the queue its row, or -1 when its production is not listed.
    QList<SyncViewLogic::Row> m_rows;
    QList<qsizetype> m_rowOf;
    SyncResolveModel m_resolve;
};
