/*
 * Builds the two check-in codes of an audition and finds the person a scanned text names. resolve
 * does not take a code apart: it builds the codes of each person on the roster and compares whole
 * texts, so a scan with extra spaces or different case does not match. Ids and tokens must pass
 * their patterns before they go into a code.
 */
#include "CheckInCode.h"

#include "DudidirError.h"
#include "Text.h"

#include <QRegularExpression>

namespace {

// Anchored with \A and \z: a plain "$" would also accept a trailing line break.
bool isId(const QString &id) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9-]{1,64}")));
    return pattern.match(id).hasMatch();
}

// Exactly 24 lower-case hexadecimal digits; upper case or another length is refused.
bool isToken(const QString &token) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{24}")));
    return pattern.match(token).hasMatch();
}

QString phoneLink(const QString &token) {
    return CheckInCode::origin + QStringLiteral("/portal/audition-checkin/") + token;
}

// Scanners can deliver anything; a long text is not worth comparing against every person.
constexpr qsizetype longestCode = 512;

} // namespace

namespace CheckInCode {

QString desk(const QString &production, const QString &audition) {
    // Keeps colons out of the ids, since they separate the parts: production "a:b" with audition
    // "c" would otherwise give the same code as "a" with "b:c".
    if (!isId(production) || !isId(audition))
        throw DudidirError::scope();
    return QStringLiteral("orv-casting:checkin:") + production + u':' + audition;
}

std::optional<QString> phone(const Person &person) {
    if (!person.isOnRoster() || !person.checkinToken || !isToken(*person.checkinToken))
        return std::nullopt;
    return phoneLink(*person.checkinToken);
}

Person resolve(const QString &scanned, const SessionDay &day) {
    // Graphemes never outnumber UTF-16 units, so short texts need no counting.
    if (scanned.size() > longestCode && Text::graphemeCount(scanned) > longestCode)
        throw DudidirError::invalid(QStringLiteral("This is not a Voridez check-in code."));
    for (const Person &person : day.people) {
        // The code of a person off the roster therefore ends in the no-match sentence at the
        // bottom.
        if (!person.isOnRoster())
            continue;
        const bool matches = scanned == desk(day.productionId, person.id) ||
                             (person.checkinToken && isToken(*person.checkinToken) &&
                              scanned == phoneLink(*person.checkinToken));
        if (!matches)
            continue;
        // Checked only after the match, so scanning a code again after check-in gets its own
        // sentence instead of the one for an unknown code.
        if (person.arrival() != Arrival::scheduled)
            throw DudidirError::invalid(QStringLiteral("This audition has already checked in or moved on."));
        return person;
    }
    throw DudidirError::invalid(QStringLiteral(
        "This code does not match the saved session. Ask the casting team to check the date and roster."));
}

} // namespace CheckInCode
