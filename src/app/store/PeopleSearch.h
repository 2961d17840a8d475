#pragma once

#include "Person.h"
#include "RecordList.h"

#include <QList>
#include <QString>
#include <QStringList>

// The people of a day whose name or role holds a text, as the roster's search field finds them while it is
// typed. Each person's name and role is folded once for a roster (again only for people whose name or role
// changed), and a text that goes on from the one looked for before looks only among the people that one
// found: each letter typed into a name narrows the last letter's result instead of reading the whole day
// again.
class PeopleSearch {
public:
    // The people of `people` whose first and last name and role hold `query`, both folded as a
    // case-insensitive comparison folds them; everyone for an empty query.
    RecordList<Person> matching(const RecordList<Person> &people, const QString &query);

private:
    // The folded text each person of `people` is searched in, in their order.
    const QStringList &keysOf(const RecordList<Person> &people);

    // The people keysOf() last prepared, and their texts.
    RecordList<Person> m_people;
    QStringList m_keys;
    // The last folded query looked for among `m_people`, and the places of the people it found.
    QString m_query;
    QList<qsizetype> m_found;
};
