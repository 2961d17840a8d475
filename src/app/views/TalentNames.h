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

private:
    static QString key(const QString &productionId, const QString &auditionId);

    QHash<QString, QString> m_names;
};
