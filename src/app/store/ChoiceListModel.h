#pragma once

#include "KeyedListModel.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A KeyedListModel for a ComboBox: each row also answers the roles `text` and `value`, the fields of those
// names of its map, so that a picker of thousands of entries takes `textRole: "text"` and `valueRole:
// "value"` and changes by the row like any other list.
class ChoiceListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { TextRole = KeyRole + 1, ValueRole };

    // An entry of a picker: its key among the entries, its text and what choosing it gives (null for none).
    struct Choice {
        QString id;
        QString text;
        QVariant value;

        bool operator==(const Choice &) const = default;
        QVariantMap map() const;
    };
    // The key of the entry that chooses nothing, apart from any entry with an id (no id is blank).
    static inline const QString noneKey = QStringLiteral(" ");
    // That entry.
    static Choice none(const QString &text);

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};
