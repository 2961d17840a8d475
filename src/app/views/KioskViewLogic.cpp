#include "KioskViewLogic.h"

#include "ChangeRules.h"
#include "RecordVariant.h"
#include "Text.h"
#include "shell/LabelFormat.h"
#include "store/KeyedListModel.h"

#include <QLocale>

QList<Person> KioskViewLogic::results(const QList<Person> &people, const QString &search) {
    if (Text::graphemeCount(Text::trimHorizontalSpace(search)) < minimumSearch)
        return {};
    QList<Person> found;
    for (const Person &person : people) {
        // The search as typed, spaces and all: the trimmed text only decides whether to look at all.
        if (person.arrival() == Arrival::scheduled && person.name().contains(search, Qt::CaseInsensitive))
            found.append(person);
    }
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
            {QStringLiteral("publicName"), publicName},
            {QStringLiteral("firstName"), firstName},
            {QStringLiteral("callTime"), callTime}};
}

QList<KioskViewLogic::Result> KioskViewLogic::rows(const QList<Person> &people, const QString &search) {
    QList<Result> rows;
    for (const Person &person : results(people, search))
        rows.append({person.id, person.publicName(), person.firstName, clockLabel(person.scheduledTime)});
    return rows;
}

QVariant KioskViewLogic::rows(const QVariant &people, const QString &search) const {
    return KeyedListModel::handle(rows(RecordVariant::records<Person>(people), search));
}

bool KioskViewLogic::scanEnabled(const QVariant &production, const QVariant &day, bool busy) const {
    return ChangeRules::mayScan(RecordVariant::record<Production>(production),
                                RecordVariant::record<SessionDay>(day), busy);
}
