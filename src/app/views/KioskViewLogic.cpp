/*
 * Answers the questions of the self check-in page: whom a typed name finds, how the check-in texts
 * read and whether scanning is on. For a search, QML calls the invokable rows, which turns the
 * store's people into records, filters them through the same find that results uses, and hands the
 * id-keyed rows on as a KeyedListModel handle. Nothing is kept between calls, so a search starts
 * again from the people passed in.
 */
#include "KioskViewLogic.h"

#include "ChangeRules.h"
#include "RecordVariant.h"
#include "Text.h"
#include "shell/LabelFormat.h"
#include "store/KeyedListModel.h"

#include <QLocale>

namespace {

// Each scheduled person of `people` whose full name contains `search`, in roster order.
RecordList<Person> find(const RecordList<Person> &people, const QString &search) {
    // Spaces around the text do not count: " Al " has 2 characters and finds nobody, "Ali" has 3
    // and is looked up.
    if (Text::graphemeCount(Text::trimHorizontalSpace(search)) < KioskViewLogic::minimumSearch)
        return {};
    // The search as typed, spaces and all: the trimmed text only decides whether to look at all.
    return people.filtered([&search](const Person &person) {
        // The untrimmed text must match, so "ann " finds "Ann Lee" but not "Anna Lee".
        return person.arrival() == Arrival::scheduled && person.name().contains(search, Qt::CaseInsensitive);
    });
}

} // namespace

RecordList<Person> KioskViewLogic::results(const RecordList<Person> &people, const QString &search) {
    return find(people, search);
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

QList<KioskViewLogic::Result> KioskViewLogic::rows(const RecordList<Person> &people, const QString &search) {
    QList<Result> rows;
    // A row holds its own person, so the list outlives the result of find.
    for (const Person &person : find(people, search))
        rows.append({person.id, person});
    return rows;
}

QVariant KioskViewLogic::rows(const QVariant &people, const QString &search) const {
    return KeyedListModel::handle(rows(RecordVariant::records<Person>(people), search));
}

bool KioskViewLogic::scanEnabled(const QVariant &production, const QVariant &day, bool busy) const {
    return ChangeRules::mayScan(RecordVariant::record<Production>(production),
                                RecordVariant::record<SessionDay>(day), busy);
}
