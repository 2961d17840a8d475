#pragma once

#include "DudidirEnvironment.h"
#include "Person.h"
#include "SessionDay.h"

#include <QString>

#include <optional>

// The two codes that name one booked audition: the desk code read by the camera or a USB scanner
// ("orv-casting:checkin:<production>:<audition>") and the talent's personal check-in link on the web app.
namespace CheckInCode {

inline const QString origin = DudidirEnvironment::webOrigin;

// Throws DudidirError::scope when either id is not 1 to 64 ASCII letters, digits or hyphens.
QString desk(const QString &production, const QString &audition);
// The personal link, or none for a person off the roster or without a well-formed token.
std::optional<QString> phone(const Person &person);
// The scheduled person of `day` that the scanned text names. Throws DudidirError with the user's sentence.
Person resolve(const QString &scanned, const SessionDay &day);

} // namespace CheckInCode
