#include "ScriptViewLogic.h"

#include "RecordVariant.h"
#include "store/ChoiceListModel.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

QList<std::pair<std::optional<QString>, QString>> ScriptViewLogic::picker(const QList<Person> &people) {
    QList<std::pair<std::optional<QString>, QString>> out{{std::nullopt, QStringLiteral("Choose a talent")}};
    for (const Person &person : people)
        out.append({person.id, person.name() + QStringLiteral(" \u00B7 ") + person.role});
    return out;
}

bool ScriptViewLogic::showsSides(const std::optional<Person> &person) {
    return person && !person->sides.isEmpty();
}

int ScriptViewLogic::textSize(double wanted) {
    if (!std::isfinite(wanted))
        return initialSize;
    return int(std::clamp(std::round(wanted), double(smallestSize), double(largestSize)));
}

QVariant ScriptViewLogic::picker(const QVariant &people) const {
    QList<ChoiceListModel::Choice> out;
    for (const auto &[id, label] : picker(RecordVariant::records<Person>(people)))
        out.append(id ? ChoiceListModel::Choice{*id, label, *id} : ChoiceListModel::none(label));
    return KeyedListModel::handle(out);
}

int ScriptViewLogic::pickerIndex(const QVariant &people, const QVariant &selectedId) const {
    if (selectedId.typeId() != QMetaType::QString)
        return 0;
    const QList<Person> listed = RecordVariant::records<Person>(people);
    for (qsizetype index = 0; index < listed.size(); ++index) {
        if (listed[index].id == selectedId.toString())
            return int(index) + 1;
    }
    return 0;
}

bool ScriptViewLogic::showsSides(const QVariant &person) const {
    return showsSides(RecordVariant::record<Person>(person));
}

bool ScriptViewLogic::readerEnabled(const QVariant &person) const {
    return readerEnabled(RecordVariant::record<Person>(person));
}

QVariantList ScriptViewLogic::documents(const QVariant &person) const {
    const std::optional<Person> shown = RecordVariant::record<Person>(person);
    if (!shown || !shown->documents)
        return {};
    return RecordVariant::list(*shown->documents);
}
