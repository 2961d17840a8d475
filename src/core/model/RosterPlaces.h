#pragma once

#include "Person.h"
#include "RecordList.h"

#include <QHash>
#include <QStringView>

#include <vector>

// Where each audition id first stands on a day's roster. It holds the roster it was made from, so it can tell
// at the cost of a pointer per person whether a later version of that roster still has the same ids in the
// same places, and be kept from one merge to the next while it does.
class RosterPlaces {
public:
    explicit RosterPlaces(const RecordList<Person> &people);

    // Whether these places hold for `people`: the same ids at the same places.
    bool fits(const RecordList<Person> &people) const;
    // The first place of `id` on the roster, or -1. `expected` is where the caller thinks it stands; a reply
    // that lists the roster in its own order finds each id there without a look-up.
    qsizetype placeOf(QStringView id, qsizetype expected) const;

private:
    RecordList<Person> m_people;
    // Views of the ids of `m_people`, which the places outlive.
    QHash<QStringView, qsizetype> m_first;
    // Whether the person at each place is the first with that id.
    std::vector<bool> m_isFirst;
};
