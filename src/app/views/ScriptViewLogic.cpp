/*
 * Turns the store's people into the rows of the talent picker and answers the page's questions
 * about the selected person. The rows exist as plain pairs and as entries handed to QML in a
 * handle; both start with the row for nobody, so a person's row is one past their place in the
 * roster.
 */
#include "ScriptViewLogic.h"

#include "RecordVariant.h"
#include "store/ChoiceListModel.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

const QString nobody = QStringLiteral("Choose a talent");

QString label(const Person &person) {
    return person.name() + QStringLiteral(" \u00B7 ") + person.role;
}

} // namespace

QList<std::pair<std::optional<QString>, QString>> ScriptViewLogic::picker(const RecordList<Person> &people) {
    QList<std::pair<std::optional<QString>, QString>> out{{std::nullopt, nobody}};
    for (const Person &person : people)
        out.append({person.id, label(person)});
    return out;
}

bool ScriptViewLogic::Entry::operator==(const Entry &other) const {
    if (id != other.id || bool(person) != bool(other.person))
        return false;
    // The check above leaves both pointers set or both null. Two nulls are equal here, so the
    // names are read only when there are two people to compare.
    return person == other.person ||
           (person->firstName == other.person->firstName && person->lastName == other.person->lastName &&
            person->role == other.person->role);
}

QVariantMap ScriptViewLogic::Entry::map() const {
    // The null value is no string, so pickerIndex leads it back to row 0.
    if (!person)
        return {{QStringLiteral("text"), nobody}, {QStringLiteral("value"), QVariant::fromValue(nullptr)}};
    return {{QStringLiteral("text"), label(*person)}, {QStringLiteral("value"), person->id}};
}

bool ScriptViewLogic::showsSides(const std::optional<Person> &person) {
    return person && !person->sides.isEmpty();
}

int ScriptViewLogic::textSize(double wanted) {
    // std::clamp would let NaN through, and converting NaN to int is undefined.
    if (!std::isfinite(wanted))
        return initialSize;
    // 21.5 becomes 22, and 40 becomes 36.
    return int(std::clamp(std::round(wanted), double(smallestSize), double(largestSize)));
}

QVariant ScriptViewLogic::picker(const QVariant &people) const {
    const RecordList<Person> listed = RecordVariant::records<Person>(people);
    QList<Entry> out;
    out.reserve(listed.size() + 1);
    out.append({ChoiceListModel::noneKey, nullptr});
    for (qsizetype at = 0; at < listed.size(); ++at)
        out.append({listed.at(at).id, listed.shared(at)});
    return KeyedListModel::handle(out);
}

int ScriptViewLogic::pickerIndex(const QVariant &people, const QVariant &selectedId) const {
    if (selectedId.typeId() != QMetaType::QString)
        return 0;
    const RecordList<Person> listed = RecordVariant::records<Person>(people);
    for (qsizetype index = 0; index < listed.size(); ++index) {
        // The person at roster index 2 is row 3, after the row for nobody.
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
