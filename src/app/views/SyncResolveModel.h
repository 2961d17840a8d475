#pragma once

#include "Operation.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sync page's resolve buttons: one row per interrupted write that may be resolved, in queue order, each
// read by a delegate as `record` {"id", "label", "operation"} (the operation's map, for the resolve sheet).
// SyncQueueModel keeps it, changing only the rows of the operations that changed.
class SyncResolveModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sync queue's model keeps its resolve rows.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RecordRole = Qt::UserRole + 1 };

    struct Entry {
        Operation operation;
        QString label;
        // The operation's place in the queue, which orders the rows.
        qsizetype place = 0;

        bool operator==(const Entry &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // The row of the entry's operation: changed when it is there, inserted at its place otherwise.
    void put(const Entry &entry);
    // Removes the row of the operation with that id, if any.
    void remove(const QString &operationId);
    // Every row at once, in queue order.
    void reset(QList<Entry> entries);
    const QList<Entry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    qsizetype find(const QString &operationId) const;

    QList<Entry> m_entries;
};
