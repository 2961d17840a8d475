#include "KioskViewLogic.h"

#include "ChangeRules.h"
#include "RecordVariant.h"
#include "Text.h"
#include "shell/LabelFormat.h"
#include "store/KeyedListModel.h"

#include <QLocale>

namespace {

// Calls `found` with each scheduled person of `people` whose full name contains `search`, in roster order.
template <class Found> void find(const QList<Person> &people, const QString &search, Found found) {
    if (Text::graphemeCount(Text::trimHorizontalSpace(search)) < KioskViewLogic::minimumSearch)
        return;
    for (const Person &person : people) {
        // The search as typed, spaces and all: the trimmed text only decides whether to look at all.
        if (person.arrival() == Arrival::scheduled && person.name().contains(search, Qt::CaseInsensitive))
            found(person);
    }
}

} // namespace

QList<Person> KioskViewLogic::results(const QList<Person> &people, const QString &search) {
    QList<Person> found;
    find(people, search, [&](const Person &person) { found.append(person); });
    return found;
}

QString KioskViewLogic::question(const QString &publicName) {
    return QStringLiteral("Check in as ") + publicName + QStringLiteral("?");
}

QString KioskViewLogic::confirmation(const QString &firstName) {
    return QStringLiteral("You\u2019re checked in, ") + firstName + QStringLiteral(".");
}

QVariantMap KioskViewLogic::Result::map() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("publicName"), person.publicName()},
            {QStringLiteral("firstName"), person.firstName},
            {QStringLiteral("callTime"), clockLabel(person.scheduledTime)}};
}

QList<KioskViewLogic::Result> KioskViewLogic::rows(const QList<Person> &people, const QString &search) {
    QList<Result> rows;
    find(people, search, [&](const Person &person) { rows.append({person.id, person}); });
    return rows;
}

QVariant KioskViewLogic::rows(const QVariant &people, const QString &search) const {
    return KeyedListModel::handle(rows(RecordVariant::records<Person>(people), search));
}

bool KioskViewLogic::scanEnabled(const QVariant &production, const QVariant &day, bool busy) const {
    return ChangeRules::mayScan(RecordVariant::record<Production>(production),
                                RecordVariant::record<SessionDay>(day), busy);
}
