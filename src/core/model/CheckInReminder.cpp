/*
 * Selects the people who may still get a check-in reminder, with isCandidate as the one rule
 * behind both the list and the yes-or-no question.
 */
#include "CheckInReminder.h"

#include <algorithm>

namespace CheckInReminder {

bool isCandidate(const Person &person) {
    return person.isOnRoster() && person.arrival() == Arrival::scheduled;
}

RecordList<Person> candidates(const RecordList<Person> &people) {
    return people.filtered(isCandidate);
}

bool hasCandidates(const RecordList<Person> &people) {
    return std::any_of(people.cbegin(), people.cend(), isCandidate);
}

} // namespace CheckInReminder
