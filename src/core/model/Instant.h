#pragma once

#include <QString>

#include <optional>

// Instants travel as ISO 8601 internet date-time text. Reading is strict: a zone ("Z" or "+hh:mm") is
// required, fractional seconds are optional; a bare date or a local time reads as nothing.
std::optional<double> parseInstant(const QString &text);

// The instant in UTC with whole seconds ("2026-03-04T10:00:00Z"), the form written for the service.
// Non-finite or out-of-range times give empty text.
QString formatInstant(double instant);
