/*
 * Builds a hash of names once from the saved days, so that later lookups need no walk through the
 * rosters. Filling and reading go through the same key function, and the comparison of two lists
 * of days tells an owner whether an index built from the first still names everybody rightly.
 */
#include "TalentNames.h"

TalentNames::TalentNames(const QList<SessionDay> &days) {
    for (const SessionDay &day : days) {
        for (const Person &person : day.people) {
            const QString at = key(day.productionId, person.id);
            // Inserting into a QHash replaces an existing value, so without this check the last
            // day that lists a person would decide the name.
            if (!m_names.contains(at))
                m_names.insert(at, person.name());
        }
    }
}

bool TalentNames::nameAlike(const QList<SessionDay> &before, const QList<SessionDay> &after) {
    if (before.size() != after.size())
        return false;
    // The sizes are compared before each loop, at both levels, so the same index is valid in both
    // lists.
    for (qsizetype d = 0; d < before.size(); ++d) {
        const SessionDay &was = before.at(d);
        const SessionDay &is = after.at(d);
        if (was.productionId != is.productionId || was.people.size() != is.people.size())
            return false;
        if (was.people.isSharedWith(is.people))
            continue;
        for (qsizetype p = 0; p < was.people.size(); ++p) {
            const Person &a = was.people.at(p);
            const Person &b = is.people.at(p);
            if (a.id != b.id || a.firstName != b.firstName || a.lastName != b.lastName)
                return false;
        }
    }
    return true;
}

std::optional<QString> TalentNames::name(const QString &productionId, const QString &auditionId) const {
    const auto found = m_names.constFind(key(productionId, auditionId));
    if (found == m_names.constEnd())
        return std::nullopt;
    return *found;
}

// The separator keeps pairs apart that would otherwise run together: "a" with "bc" and "ab" with
// "c" would both give "abc".
QString TalentNames::key(const QString &productionId, const QString &auditionId) {
    // A production id never holds a line break.
    return productionId + QLatin1Char('\n') + auditionId;
}
