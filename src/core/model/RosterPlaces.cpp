#include "RosterPlaces.h"

RosterPlaces::RosterPlaces(const RecordList<Person> &people)
    : m_people(people) {
    const qsizetype count = m_people.size();
    m_first.reserve(count);
    m_isFirst.resize(std::size_t(count));
    for (qsizetype at = 0; at < count; ++at) {
        const QStringView id = m_people.at(at).id;
        const bool first = !m_first.contains(id);
        if (first)
            m_first.insert(id, at);
        m_isFirst[std::size_t(at)] = first;
    }
}

bool RosterPlaces::fits(const RecordList<Person> &people) const {
    if (people.size() != m_people.size())
        return false;
    if (people.isSharedWith(m_people))
        return true;
    for (qsizetype at = 0; at < people.size(); ++at) {
        if (!people.sameRecord(m_people, at) && people.at(at).id != m_people.at(at).id)
            return false;
    }
    return true;
}

qsizetype RosterPlaces::placeOf(QStringView id, qsizetype expected) const {
    if (expected >= 0 && expected < m_people.size() && m_isFirst[std::size_t(expected)] &&
        m_people.at(expected).id == id)
        return expected;
    return m_first.value(id, -1);
}
