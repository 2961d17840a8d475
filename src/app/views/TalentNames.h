#pragma once

#include "SessionDay.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The talent's names of the saved days, by production and audition, for pages that name the talent of each
// of many records (the sync queue's operations): each name is looked up at once instead of read from the
// days again. A person listed on several days of a production is named as the first of them lists them.
class TalentNames {
public:
    TalentNames() = default;
    explicit TalentNames(const QList<SessionDay> &days);

    // The name, or nothing when no saved day of the production lists the audition.
    std::optional<QString> name(const QString &productionId, const QString &auditionId) const;

    bool operator==(const TalentNames &) const = default;
    // Whether two versions of the saved days name everybody alike: the same days of the same productions,
    // each roster the same list or the same people in the same places under the same names. A check-in, which
    // changes one person's attendance, is told from a renaming without reading the rosters' names again.
    static bool nameAlike(const QList<SessionDay> &before, const QList<SessionDay> &after);

private:
    static QString key(const QString &productionId, const QString &auditionId);

    QHash<QString, QString> m_names;
};
