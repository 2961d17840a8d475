#include "CheckInReminder.h"

#include <algorithm>

namespace CheckInReminder {

bool isCandidate(const Person &person) {
    return person.isOnRoster() && person.arrival() == Arrival::scheduled;
}

QList<Person> candidates(const QList<Person> &people) {
    QList<Person> result;
    for (const Person &person : people) {
        if (isCandidate(person))
            result.append(person);
    }
    return result;
}

bool hasCandidates(const QList<Person> &people) {
    return std::any_of(people.cbegin(), people.cend(), isCandidate);
}

} // namespace CheckInReminder
