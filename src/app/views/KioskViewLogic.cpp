#include "KioskViewLogic.h"

#include "ChangeRules.h"
#include "RecordVariant.h"
#include "Text.h"
#include "shell/LabelFormat.h"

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

QVariantList KioskViewLogic::rows(const QVariantList &people, const QString &search) const {
    QVariantList rows;
    for (const Person &person : results(RecordVariant::records<Person>(people), search)) {
        rows.append(QVariantMap{{QStringLiteral("id"), person.id},
                                {QStringLiteral("publicName"), person.publicName()},
                                {QStringLiteral("firstName"), person.firstName},
                                {QStringLiteral("callTime"), clockLabel(person.scheduledTime)}});
    }
    return rows;
}

bool KioskViewLogic::scanEnabled(const QVariant &production, const QVariant &day, bool busy) const {
    return ChangeRules::mayScan(RecordVariant::record<Production>(production),
                                RecordVariant::record<SessionDay>(day), busy);
}
