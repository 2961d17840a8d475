#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A list of the store's records (maps) for a Repeater or ListView that keeps each row's delegate as long as a
// record with its key stays in the list. The store publishes whole new lists on every change; fed straight to
// a view they would rebuild every row, closing what a row has open (a sheet) and losing its state. Here a
// changed record only updates its row, and rows are inserted, removed and moved by key.
//
//   Repeater {
//       model: KeyedListModel { values: DudidirStore.people }     // keyed by "id" unless `key` says
//       otherwise delegate: PersonRow { required property var record; person: record }
//   }
//
// Records without a key, or a list in which a key appears twice, are shown as given, with every row rebuilt.
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { RecordRole = Qt::UserRole + 1, KeyRole };

    using QAbstractListModel::QAbstractListModel;

    const QVariantList &values() const { return m_values; }
    void setValues(const QVariantList &values);
    const QString &key() const { return m_key; }
    void setKey(const QString &key);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void valuesChanged();
    void keyChanged();
    void countChanged();

private:
    QString keyOf(const QVariant &value) const;
    // Whether every record of `values` has a key of its own.
    bool keyed(const QVariantList &values) const;
    void reset(const QVariantList &values);
    void update(const QVariantList &values);

    QVariantList m_values;
    QString m_key = QStringLiteral("id");
};
