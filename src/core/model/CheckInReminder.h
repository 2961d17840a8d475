#pragma once

#include "Person.h"

#include <QList>
#include <QString>

// Check-in reminders: who may still receive one, and what it says.
namespace CheckInReminder {

inline const QString message = QStringLiteral(
    "Please check in when you arrive for your audition using your personal check-in link. If your plans have "
    "changed, contact the casting team.");

// Whether a person is on the roster and has not arrived yet.
bool isCandidate(const Person &person);
// The people on the roster who have not arrived yet, in their given order.
RecordList<Person> candidates(const RecordList<Person> &people);
// Whether any of them is.
bool hasCandidates(const RecordList<Person> &people);

} // namespace CheckInReminder
