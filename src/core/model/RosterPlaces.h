#pragma once

#include "Person.h"
#include "RecordList.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// Where each audition id first stands on a day's roster, and what each place showed of its person's
// attendance. It holds the roster it was made from, so it can tell at the cost of a pointer per person
// whether a later version of that roster still has the same ids in the same places, and be kept from one
// merge to the next while it does. Its ids and attendance are laid out one place after another, so that a
// merge of a long day's reply reads them in order instead of looking up each person.
class RosterPlaces {
public:
    // What merging attendance reads of a person.
    struct Attendance {
        QString status;
        QString checkinTime;
        QString checkoutTime;
        bool rosterAbsent = false;
    };

    explicit RosterPlaces(const RecordList<Person> &people);

    // Whether these places hold for `people`: the same ids at the same places, and still most of the
    // records they were made from (else places made afresh serve a merge better).
    bool fits(const RecordList<Person> &people) const;
    // The first place of `id` on the roster, or -1. `expected` is where the caller thinks it stands; a reply
    // that lists the roster in its own order finds each id there without a look-up.
    qsizetype placeOf(QStringView id, qsizetype expected) const;
    // Whether the person at `place` of `people`, a roster these places fit, is the very record they were
    // made from; attendance() then holds what that person shows.
    bool holds(const RecordList<Person> &people, qsizetype place) const {
        return people.sameRecord(m_people, place);
    }
    const Attendance &attendance(qsizetype place) const { return m_attendance[std::size_t(place)]; }

private:
    QStringView idAt(qsizetype place) const;

    RecordList<Person> m_people;
    // The ids of `m_people` one after another; each place's id ends where the next begins.
    QString m_ids;
    std::vector<qsizetype> m_idStart;
    // Views into `m_ids`.
    QHash<QStringView, qsizetype> m_first;
    // Whether the person at each place is the first with that id.
    std::vector<bool> m_isFirst;
    std::vector<Attendance> m_attendance;
};
