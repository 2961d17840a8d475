/*
 * Indexes a roster once so that later merges can find people by id without walking the list. The
 * constructor lays out ids and attendance by place, then maps each id to its first place. A caller
 * asks fits() before using the index with another version of the roster, and placeOf() then tries
 * the expected place before the hash.
 */
#include "RosterPlaces.h"

RosterPlaces::RosterPlaces(const RecordList<Person> &people)
    : m_people(people) {
    const qsizetype count = m_people.size();
    m_idStart.reserve(std::size_t(count) + 1);
    m_attendance.reserve(std::size_t(count));
    for (const Person &person : m_people) {
        m_idStart.push_back(m_ids.size());
        m_ids.append(person.id);
        m_attendance.push_back(
            {person.status, person.checkinTime, person.checkoutTime, person.rosterAbsent == true});
    }
    // This closing entry gives the last id an end: ids "ab" and "cde" give starts 0, 2, 5.
    m_idStart.push_back(m_ids.size());

    // The map's keys point into m_ids, so it is filled only once that string has stopped growing.
    m_first.reserve(count);
    m_isFirst.resize(std::size_t(count));
    for (qsizetype at = 0; at < count; ++at) {
        const QStringView id = idAt(at);
        const bool first = !m_first.contains(id);
        if (first)
            m_first.insert(id, at);
        m_isFirst[std::size_t(at)] = first;
    }
}

QStringView RosterPlaces::idAt(qsizetype place) const {
    const qsizetype start = m_idStart[std::size_t(place)];
    return QStringView(m_ids).sliced(start, m_idStart[std::size_t(place) + 1] - start);
}

bool RosterPlaces::fits(const RecordList<Person> &people) const {
    if (people.size() != m_people.size())
        return false;
    if (people.isSharedWith(m_people))
        return true;
    qsizetype changed = 0;
    for (qsizetype at = people.nextDifferent(m_people, 0); at < people.size();
         at = people.nextDifferent(m_people, at + 1)) {
        // An unchanged record keeps its id, so only the differing ones are compared.
        if (people.at(at).id != idAt(at))
            return false;
        ++changed;
    }
    // With more than a quarter of its people changed, most of a merge would read them one by one.
    return changed * 4 <= people.size();
}

qsizetype RosterPlaces::placeOf(QStringView id, qsizetype expected) const {
    // A repeated id must not match at its later place: with ids a, b, a, expecting "a" at 2 still
    // yields 0.
    if (expected >= 0 && expected < m_people.size() && m_isFirst[std::size_t(expected)] &&
        idAt(expected) == id)
        return expected;
    return m_first.value(id, -1);
}
