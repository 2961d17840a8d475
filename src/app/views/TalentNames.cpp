#include "TalentNames.h"

TalentNames::TalentNames(const QList<SessionDay> &days) {
    for (const SessionDay &day : days) {
        for (const Person &person : day.people) {
            const QString at = key(day.productionId, person.id);
            if (!m_names.contains(at))
                m_names.insert(at, person.name());
        }
    }
}

std::optional<QString> TalentNames::name(const QString &productionId, const QString &auditionId) const {
    const auto found = m_names.constFind(key(productionId, auditionId));
    if (found == m_names.constEnd())
        return std::nullopt;
    return *found;
}

QString TalentNames::key(const QString &productionId, const QString &auditionId) {
    // A production id never holds a line break.
    return productionId + QLatin1Char('\n') + auditionId;
}
