#include "PeopleSearch.h"

#include <QChar>

#include <algorithm>

namespace {

// Appends `text` to `folded` with every character folded as a case-insensitive comparison of texts folds it,
// surrogate pairs whole.
void appendFolded(QString &folded, QStringView text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            const char32_t point = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text.at(at + 1)));
            folded.append(QChar::fromUcs4(point));
            ++at;
        } else {
            folded.append(unit.toCaseFolded());
        }
    }
}

QString caseFolded(QStringView text) {
    QString folded;
    folded.reserve(text.size());
    appendFolded(folded, text);
    return folded;
}

// What a person is searched in: the name, a space and the role, folded, made in one piece.
QString searchText(const Person &person) {
    const QString name = person.name();
    QString text;
    text.reserve(name.size() + 1 + person.role.size());
    appendFolded(text, name);
    text.append(QLatin1Char(' '));
    appendFolded(text, person.role);
    return text;
}

} // namespace

RecordList<Person> PeopleSearch::matching(const RecordList<Person> &people, const QString &query) {
    if (query.isEmpty())
        return people;
    const QStringList &keys = keysOf(people);
    const QString folded = caseFolded(query);
    // Whoever holds the longer text holds the shorter one it starts with: only the people found for that one
    // can match.
    const bool narrowing = !m_query.isEmpty() && folded.startsWith(m_query);
    QList<qsizetype> found;
    if (narrowing) {
        for (const qsizetype at : std::as_const(m_found)) {
            if (keys.at(at).contains(folded))
                found.append(at);
        }
    } else {
        for (qsizetype at = 0; at < keys.size(); ++at) {
            if (keys.at(at).contains(folded))
                found.append(at);
        }
    }
    RecordList<Person> matching;
    matching.reserve(found.size());
    for (const qsizetype at : std::as_const(found))
        matching.appendFrom(people, at);
    m_query = folded;
    m_found = std::move(found);
    return matching;
}

const QStringList &PeopleSearch::keysOf(const RecordList<Person> &people) {
    if (people.isSharedWith(m_people))
        return m_keys;
    // The texts of the places that hold the very records they held before, or the same names and roles,
    // stay.
    QStringList keys = m_keys.mid(0, std::min(people.size(), m_keys.size()));
    for (qsizetype at = people.nextDifferent(m_people, 0); at < keys.size();
         at = people.nextDifferent(m_people, at + 1)) {
        const Person &person = people.at(at);
        const Person &before = m_people.at(at);
        if (person.firstName != before.firstName || person.lastName != before.lastName ||
            person.role != before.role)
            keys[at] = searchText(person);
    }
    keys.reserve(people.size());
    for (qsizetype at = keys.size(); at < people.size(); ++at)
        keys.append(searchText(people.at(at)));
    m_people = people;
    m_keys = std::move(keys);
    // What was found was found among other people, or the same people in other places.
    m_query.clear();
    m_found.clear();
    return m_keys;
}
