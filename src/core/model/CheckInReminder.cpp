#include "CheckInReminder.h"

namespace CheckInReminder {

QList<Person> candidates(const QList<Person> &people) {
    QList<Person> result;
    for (const Person &person : people) {
        if (person.isOnRoster() && person.arrival() == Arrival::scheduled)
            result.append(person);
    }
    return result;
}

} // namespace CheckInReminder
