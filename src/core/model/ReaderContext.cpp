/*
 * Looks up the reader's person afresh on each call, giving a copy only if every check passes:
 * workspace and owner, then the selection, then access, then the day's roster.
 */
#include "ReaderContext.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Workspace.h"

std::optional<Person> ReaderContext::resolve(const std::optional<Workspace> &workspace,
                                             const QString &production, const QString &date,
                                             const std::optional<QString> &person) const {
    // A locked lobby or kiosk display must never show a talent's sides.
    if (!workspace || workspace->ownerId != owner || workspace->publicDisplay)
        return std::nullopt;
    // An unset person differs from any text, so past this line `person` holds a value and may be
    // dereferenced below.
    if (production != this->production || date != this->date || person != this->person)
        return std::nullopt;
    try {
        workspace->authorize(production, false, Clock::now());
    } catch (const DudidirError &) {
        // Refused access looks the same to the caller as no person.
        return std::nullopt;
    }
    const SessionDay *day = workspace->findDay(production, date);
    if (!day)
        return std::nullopt;
    for (const Person &candidate : day->people) {
        if (candidate.id == *person)
            return candidate;
    }
    return std::nullopt;
}
