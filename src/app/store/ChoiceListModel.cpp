/*
 * Adds a text and a value role to the keyed list, both read out of the row's record, and leaves
 * every other role to KeyedListModel.
 */
#include "ChoiceListModel.h"

#include <QVariantMap>

QVariantMap ChoiceListModel::Choice::map() const {
    // data() looks up these same two keys, so they must change together.
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}};
}

ChoiceListModel::Choice ChoiceListModel::none(const QString &text) {
    // A null pointer value reaches QML as null, where an empty QVariant would arrive as undefined.
    return {noneKey, text, QVariant::fromValue(nullptr)};
}

QVariant ChoiceListModel::data(const QModelIndex &index, int role) const {
    if (role == TextRole || role == ValueRole) {
        const QVariantMap row = KeyedListModel::data(index, RecordRole).toMap();
        return row.value(role == TextRole ? QStringLiteral("text") : QStringLiteral("value"));
    }
    return KeyedListModel::data(index, role);
}

QHash<int, QByteArray> ChoiceListModel::roleNames() const {
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    names.insert(TextRole, "text");
    names.insert(ValueRole, "value");
    return names;
}
