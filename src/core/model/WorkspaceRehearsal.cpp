// The local rehearsal: a fictional production with one day of eight people in every room state.
#include "Workspace.h"

#include "Clock.h"
#include "Instant.h"

#include <QDateTime>

namespace {

// The strings are plain character pointers and are decoded as Latin-1, so text added here has to
// stay within that range.
struct Talent {
    const char *firstName;
    const char *lastName;
    const char *role;
};

// The order matters: a row's index also sets the person's id, scheduled time and room state, and
// the loop below reads exactly eight rows.
const Talent talent[] = {
    {"Lena", "Ortiz", "Clara"}, {"Marcus", "Bell", "Owen"},   {"Priya", "Nair", "Clara"},
    {"Tom", "Fischer", "Owen"}, {"Grace", "Okafor", "Ruth"},  {"Sam", "Lindqvist", "Owen"},
    {"Hana", "Sato", "Ruth"},   {"Victor", "Duarte", "Owen"},
};

const char *const sides = "THE QUIET HARBOUR\n"
                          "Scene 4. Exterior. The harbour wall, dusk.\n"
                          "\n"
                          "CLARA\n"
                          "You said the boats would be back by six. It's gone seven.\n"
                          "\n"
                          "OWEN\n"
                          "They will be. The tide turned late, that's all. Give it an hour.\n"
                          "\n"
                          "(She looks past him, out to sea.)\n"
                          "\n"
                          "CLARA\n"
                          "Then we wait. Together.\n"
                          "\n"
                          "Sample sides for local rehearsal.";

// Today at 10:00 local time; the current time when the calendar has no such moment (a daylight-saving gap).
double morningOf(double now) {
    // Instants are seconds, while Qt counts milliseconds, hence the factor of 1000 here and the
    // division on the way back.
    const QDateTime current = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now * 1000), Qt::LocalTime);
    const QDateTime morning(current.date(), QTime(10, 0), Qt::LocalTime);
    // The time is compared as well as the validity, because a time inside a gap may come back
    // shifted instead of invalid.
    if (!morning.isValid() || morning.time() != QTime(10, 0))
        return now;
    return morning.toMSecsSinceEpoch() / 1000.0;
}

} // namespace

// One reading of the clock serves the scheduled times, the check-in and check-out times and the
// day's date, so they agree even when the call runs across midnight. Both the morning and the date
// key use the system's time zone, which puts the schedule on the day it is filed under.
Workspace Workspace::rehearsalDay() {
    const double now = Clock::now();
    const QString nowText = formatInstant(now);
    const double morning = morningOf(now);

    Workspace workspace(rehearsalOwner, true, now);
    workspace.profile.firstName = QStringLiteral("Jamie");
    workspace.profile.lastName = QStringLiteral("Rivers");
    workspace.profile.email = QStringLiteral("jamie.rivers@example.com");
    workspace.profile.department = QStringLiteral("Voridez");
    workspace.profile.position = QStringLiteral("Voridez director");

    const QString production = QStringLiteral("rehearsal-production");
    workspace.productions.append(Production(production, QStringLiteral("The Quiet Harbour"),
                                            QStringLiteral("Local rehearsal \u00B7 fictional production"),
                                            true));

    RecordList<Person> people;
    // The index spreads the states: 0 is checked in and in progress, 1 and 2 are only checked in,
    // 3 to 6 are untouched, and 7 is completed with a check-out time but no check-in time.
    for (int i = 0; i < 8; ++i) {
        Person person(QStringLiteral("rehearsal-%1").arg(i), QString::fromLatin1(talent[i].firstName),
                      QString::fromLatin1(talent[i].lastName), QString::fromLatin1(talent[i].role));
        person.dudidirId = QStringLiteral("rehearsal-role");
        person.location = QStringLiteral("Studio A");
        // Slots are ten minutes apart: with a 10:00 start, person 0 is due at 10:00 and person 7
        // at 11:10.
        person.scheduledTime = formatInstant(morning + i * 600);
        if (i <= 2)
            person.checkinTime = nowText;
        if (i == 7)
            person.checkoutTime = nowText;
        if (i == 0)
            person.status = QStringLiteral("IN_PROGRESS");
        else if (i == 7)
            person.status = QStringLiteral("COMPLETED");
        person.bio = QStringLiteral(
            "Fictional talent for trying the complete room workflow. Changes stay on this device.");
        person.sides = QString::fromLatin1(sides);
        person.detailsSaved = true;
        people.append(person);
    }
    // The last argument is the roster's size, taken from the list so that it follows the loop.
    workspace.days.append(SessionDay(production, dateKey(now), people, now, static_cast<int>(people.size())));
    return workspace;
}
