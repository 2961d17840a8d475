/*
 * Remembers what a check-in sheet was opened for and compares it with the present state whenever
 * validate is called. A mismatch throws the changed error; only then is access checked and a copy
 * of the day returned.
 */
#include "CheckInContext.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Workspace.h"

CheckInContext::CheckInContext(const Workspace &workspace, QString production, QString date)
    : owner(workspace.ownerId)
    , production(std::move(production))
    , date(std::move(date))
    , publicDisplay(workspace.publicDisplay) {}

SessionDay CheckInContext::validate(const std::optional<Workspace> &workspace, const QString &production,
                                    const QString &date) const {
    if (!workspace || workspace->ownerId != owner)
        throw DudidirError::changed();
    if (production != this->production || date != this->date)
        throw DudidirError::changed();
    if (workspace->publicDisplay != publicDisplay)
        throw DudidirError::changed();
    // Being unchanged is not enough: a locked display must also be a kiosk for this very
    // production and date.
    if (publicDisplay && (publicDisplay->mode != QLatin1String("kiosk") ||
                          publicDisplay->productionId != production || publicDisplay->date != date))
        throw DudidirError::changed();
    const SessionDay *day = workspace->findDay(production, date);
    if (!day || !day->preparedAt)
        throw DudidirError::changed();
    workspace->authorize(production, true, Clock::now());
    return *day;
}
