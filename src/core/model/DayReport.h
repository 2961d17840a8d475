#pragma once

#include "Person.h"
#include "Take.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The CSV report of a session day: a header, then one row per person of the roster with their role, room
// status and the takes recorded for them on this computer.
namespace DayReport {

// "Voridez-2025-03-04.csv" for the date key 2025-03-04.
QString fileName(const QString &date);

// One field as written: a leading "=", "+", "-", "@", tab or carriage return is defused with an apostrophe so
// that a spreadsheet never reads the field as a formula; then double quotes are doubled and the whole is
// enclosed in double quotes.
QString field(const QString &value);

// The report's text: every field quoted, rows separated by CRLF with none after the last, UTF-8 without a
// byte order mark. A person's takes are those of `takes` recorded under the person's id, on any day.
QByteArray csv(const RecordList<Person> &people, const RecordList<Take> &takes);

} // namespace DayReport
