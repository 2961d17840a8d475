/*
 * Builds the records the rule tests work on and reads back what a rule did to them. workspace()
 * fills one day for each of its two productions with people from person(), timed relative to the
 * fixture's `now`. A test then picks people out with personOf() and runs a rule inside outcome(),
 * which turns a thrown DudidirError into a string to compare. FixedClock swaps the time source
 * that the whole process reads, so it affects everything run while it lives.
 */
#include "WorkspaceFixture.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Instant.h"

namespace WorkspaceFixture {

Person person(const QString &id, const QString &status, const QString &checkin, const QString &checkout) {
    // The names follow from the id, so "a-room" becomes "First a-room" "Last" and stays
    // recognisable in a failure.
    Person result(id, QStringLiteral("First ") + id, QStringLiteral("Last"), QStringLiteral("Role"));
    result.status = status;
    result.checkinTime = checkin;
    result.checkoutTime = checkout;
    result.scheduledTime = formatInstant(now);
    return result;
}

Workspace workspace() {
    Workspace result(owner, false, now);
    result.productions = {Production(production, QStringLiteral("Harbour"), QStringLiteral("Org"), true),
                          Production(readOnly, QStringLiteral("Archive"), QStringLiteral("Org"), false)};
    // Ten minutes before `now`, 09:50 UTC, so these check-ins already lie in the past.
    const QString earlier = formatInstant(now - 600);
    // Keeps the default SCHEDULED status and no times, so only the flag sets this person apart
    // from "a-scheduled".
    Person absent = person(QStringLiteral("a-absent"));
    absent.rosterAbsent = true;
    const RecordList<Person> people{
        person(QStringLiteral("a-scheduled")),
        person(QStringLiteral("a-waiting"), QStringLiteral("SCHEDULED"), earlier),
        person(QStringLiteral("a-room"), QStringLiteral("IN_PROGRESS"), earlier),
        person(QStringLiteral("a-done"), QStringLiteral("COMPLETED"), earlier, earlier),
        person(QStringLiteral("a-noshow"), QStringLiteral("NO_SHOW")),
        absent,
    };
    // The last argument follows the list, six here, and so counts the absent person too.
    result.days = {SessionDay(production, date, people, now - 3600, int(people.size())),
                   SessionDay(readOnly, date, {person(QStringLiteral("r-1"))}, now - 3600, 1)};
    return result;
}

Operation operation(const QString &audition, const QString &kind, double createdAt, Delivery state) {
    // Filed under the editable production, whatever `audition` is; a test of the read-only one has
    // to change that itself.
    Operation result(owner, production, audition, kind, {});
    result.createdAt = createdAt;
    result.state = state;
    return result;
}

const Person &personOf(const Workspace &workspace, const QString &id) {
    for (const SessionDay &day : workspace.days) {
        for (const Person &person : day.people) {
            if (person.id == id)
                return person;
        }
    }
    // Ends the process, as there is no person a reference could be returned to.
    qFatal("no person %s", qPrintable(id));
}

Person &personOf(Workspace &workspace, const QString &id) {
    // Walked without const, so that the lists detach: a workspace copied from the store's shares them, and a
    // change written into shared lists would change the store's workspace too.
    for (SessionDay &day : workspace.days) {
        // The search reads through at() and asks for a writable element only at the match.
        for (qsizetype at = 0; at < day.people.size(); ++at) {
            if (day.people.at(at).id == id)
                return day.people[at];
        }
    }
    qFatal("no person %s", qPrintable(id));
}

QString outcome(const std::function<void()> &rule) {
    try {
        // An exception of another type is not caught below and reaches the test.
        rule();
    } catch (const DudidirError &error) {
        switch (error.kind()) {
        case DudidirError::Kind::invalid:
            // The sentence itself is returned, so that a test can tell one invalid input from
            // another.
            return error.errorDescription();
        case DudidirError::Kind::refused:
            return QStringLiteral("refused");
        case DudidirError::Kind::expired:
            return QStringLiteral("expired");
        case DudidirError::Kind::scope:
            return QStringLiteral("scope");
        case DudidirError::Kind::changed:
            return QStringLiteral("changed");
        }
    }
    return QStringLiteral("ok");
}

FixedClock::FixedClock(double time) {
    // The time is captured by value, so the clock's function does not depend on the guard object.
    Clock::set([time] { return time; });
}

FixedClock::~FixedClock() {
    // The guard keeps no earlier time source to put back, so an outer guard's time is not restored
    // from here.
    Clock::reset();
}

} // namespace WorkspaceFixture
