// Runs in a time zone 14 hours ahead of UTC (set before any time call in main), where the local date is often
// a day ahead of the UTC date.
#include "CheckInCode.h"
#include "Clock.h"
#include "Instant.h"
#include "JsonRecord.h"
#include "Workspace.h"
#include "WorkspaceFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

#include <ctime>
#include <limits>

using WorkspaceFixture::FixedClock;
using WorkspaceFixture::outcome;

namespace {
// 2026-03-04T10:30:00Z is 2026-03-05 00:30 local time.
constexpr double built = 1772620200;
// Compared word for word with what outcome yields, so a change to this sentence in the program
// must be made here too.
const QString movedOn =
    QStringLiteral("This arrival has already moved on. Refresh the session before changing it.");
} // namespace

// The slots run in the order they are declared, so the zone check comes first. A slot ending in
// _data supplies the rows for the slot with the same stem.
class Rehearsal : public QObject {
    Q_OBJECT

private slots:
    void timeZoneIsAhead();
    void dateKey_data();
    void dateKey();
    void builtWhole();
    void readsClockOnce();
    void rulesTreatItLikeAnyWorkspace();
};

void Rehearsal::timeZoneIsAhead() {
    // Expects 50400 seconds. The later expectations that name the 5th depend on this offset: under
    // UTC, built would still fall on the 4th.
    QCOMPARE(QDateTime::fromSecsSinceEpoch(qint64(built)).offsetFromUtc(), 14 * 3600);
}

void Rehearsal::dateKey_data() {
    QTest::addColumn<double>("instant");
    QTest::addColumn<QString>("expected");

    QTest::newRow("just after local midnight") << 1772620200.0 << "2026-03-05";
    QTest::newRow("exactly local midnight") << 1772618400.0 << "2026-03-05";
    QTest::newRow("just before local midnight") << 1772618399.0 << "2026-03-04";
    // The fraction must not round up: 1772618399.999 rounded to whole seconds is 1772618400, local
    // midnight, and the key would become the 5th.
    QTest::newRow("fraction before local midnight") << 1772618399.999 << "2026-03-04";
    QTest::newRow("new year locally") << 1767175200.0 << "2026-01-01"; // 2025-12-31T10:00:00Z
    // NaN names no day, so the key is empty rather than some default date.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "";
}

void Rehearsal::dateKey() {
    QFETCH(double, instant);
    QFETCH(QString, expected);
    QCOMPARE(Workspace::dateKey(instant), expected);
}

void Rehearsal::builtWhole() {
    // The clock has to be pinned before rehearsalDay runs, since the stamps below are compared
    // with built exactly.
    FixedClock fixed(built);
    const Workspace workspace = Workspace::rehearsalDay();

    QCOMPARE(workspace.version, 1);
    QCOMPARE(workspace.ownerId, QStringLiteral("local-rehearsal"));
    QVERIFY(workspace.rehearsal);
    QCOMPARE(workspace.verifiedAt, built);
    QCOMPARE(workspace.lastOpenedAt, built);
    QCOMPARE(workspace.profile.department, QStringLiteral("Voridez"));
    QCOMPARE(workspace.profile.position, QStringLiteral("Voridez director"));
    QVERIFY(!workspace.profile.name().isEmpty());
    QVERIFY(workspace.profile.email.endsWith(QLatin1String("@example.com")));
    QCOMPARE(workspace.profile.photoData, std::nullopt);
    QCOMPARE(workspace.profileDraft, std::nullopt);
    QCOMPARE(workspace.publicDisplay, std::nullopt);
    QCOMPARE(workspace.accessRevoked, std::nullopt);
    QVERIFY(workspace.evaluations.isEmpty() && workspace.takes.isEmpty() && workspace.operations.isEmpty());

    QCOMPARE(workspace.productions.size(), 1);
    const Production &production = workspace.productions.first();
    QCOMPARE(production.id, QStringLiteral("rehearsal-production"));
    QCOMPARE(production.organization, QStringLiteral("Local rehearsal \u00B7 fictional production"));
    QVERIFY(production.canEdit);
    QCOMPARE(production.organizationLogo, std::nullopt);

    QCOMPARE(workspace.days.size(), 1);
    const SessionDay &day = workspace.days.first();
    QCOMPARE(day.productionId, production.id);
    // The local date of the build, although the UTC date is still the 4th.
    QCOMPARE(day.date, QStringLiteral("2026-03-05"));
    QCOMPARE(day.preparedAt, std::optional(built));
    QCOMPARE(day.expectedCount, 8);
    QCOMPARE(day.people.size(), 8);

    // One arrival per index: 0 is in the room, 1 and 2 wait, 3 to 6 are still scheduled and 7 is
    // done. The time checks in the loop follow the same split.
    const QList<Arrival> arrivals{Arrival::inRoom,    Arrival::waiting,   Arrival::waiting,
                                  Arrival::scheduled, Arrival::scheduled, Arrival::scheduled,
                                  Arrival::scheduled, Arrival::done};
    QStringList roles;
    for (int i = 0; i < 8; ++i) {
        const Person &person = day.people.at(i);
        QCOMPARE(person.id, QStringLiteral("rehearsal-%1").arg(i));
        QCOMPARE(person.arrival(), arrivals.at(i));
        // Local 10:00 on the 5th is 20:00 UTC on the 4th.
        QCOMPARE(person.scheduledTime, ::formatInstant(1772654400 + i * 600));
        // Only 0 to 2 carry a check-in, stamped with the build time in UTC. Person 7 has a
        // check-out but no check-in, and 3 to 6 have neither.
        QCOMPARE(person.checkinTime, i <= 2 ? QStringLiteral("2026-03-04T10:30:00Z") : QString());
        QCOMPARE(person.checkoutTime, i == 7 ? QStringLiteral("2026-03-04T10:30:00Z") : QString());
        QCOMPARE(person.dudidirId, QStringLiteral("rehearsal-role"));
        QCOMPARE(person.location, QStringLiteral("Studio A"));
        QVERIFY(person.detailsSaved);
        QVERIFY(!person.firstName.isEmpty() && !person.lastName.isEmpty());
        QVERIFY(person.sides.contains(u'\n'));
        QCOMPARE(person.checkinToken, std::nullopt);
        QCOMPARE(person.rosterAbsent, std::nullopt);
        // There is no token and no code for the phone, yet a desk code can still be made from the
        // production and person ids.
        QCOMPARE(CheckInCode::phone(person), std::nullopt);
        QCOMPARE(outcome([&] { CheckInCode::desk(day.productionId, person.id); }), QStringLiteral("ok"));
        roles.append(person.role);
    }
    QCOMPARE(roles.at(0), roles.at(2));
    QCOMPARE(roles.at(1), roles.at(3));
    QCOMPARE(roles.at(4), roles.at(6));
    QVERIFY(roles.at(0) != roles.at(1) && roles.at(1) != roles.at(4) && roles.at(0) != roles.at(4));
    // Roles 5 and 7 are not compared directly; a set of 3 forces them to repeat roles already
    // seen.
    QCOMPARE(QSet<QString>(roles.cbegin(), roles.cend()).size(), 3);

    // The vault can store it.
    QCOMPARE(Json::decode<Workspace>(Json::encode(workspace)), workspace);
}

void Rehearsal::readsClockOnce() {
    // A clock that moves on every reading: one reading gives one consistent set of times.
    double ticks = built;
    // The first reading gives built + 1 and a second would give built + 2, so a stamp taken from
    // another reading breaks an equality below. The lambda refers to the local ticks, so the clock
    // is reset before the checks, where a failing QCOMPARE would return early.
    Clock::set([&ticks] { return ticks += 1; });
    const Workspace workspace = Workspace::rehearsalDay();
    Clock::reset();

    const double read = workspace.verifiedAt;
    QCOMPARE(workspace.lastOpenedAt, read);
    QCOMPARE(workspace.days.first().preparedAt, std::optional(read));
    QCOMPARE(workspace.days.first().people.first().checkinTime, ::formatInstant(read));
    QCOMPARE(workspace.days.first().people.last().checkoutTime, ::formatInstant(read));
}

void Rehearsal::rulesTreatItLikeAnyWorkspace() {
    // Declared outside the block so that it survives while the first FixedClock ends before the
    // later one begins.
    Workspace workspace;
    {
        FixedClock fixed(built);
        workspace = Workspace::rehearsalDay();
    }
    const QString production = QStringLiteral("rehearsal-production");
    const QString date = workspace.days.first().date;

    // Opened days ago: the offline window does not apply.
    FixedClock later(built + 5 * 86400);
    QCOMPARE(outcome([&] { workspace.authorize(production, true, built + 5 * 86400); }),
             QStringLiteral("ok"));

    // Person 7 is already done, so start is refused. Comparing with a full copy shows that the
    // refusal changed nothing, not even the operations list.
    const Workspace before = workspace;
    QCOMPARE(outcome([&] { workspace.applyAction("start", production, "rehearsal-7", date, built); }),
             movedOn);
    QCOMPARE(workspace, before);

    // A locked kiosk never refuses a rehearsal check-in for the window.
    workspace.publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
    workspace.applyAction("checkIn", production, "rehearsal-3", date, built + 5 * 86400);
    QCOMPARE(workspace.days.first().people.at(3).arrival(), Arrival::waiting);
    // The refused start queued nothing, so this one operation is the check-in of person 3, who was
    // scheduled until now.
    QCOMPARE(workspace.operations.size(), 1);
    QVERIFY(!workspace.hasUnresolvedPredecessor(workspace.operations.first()));
}

int main(int argc, char **argv) {
    // Before anything reads the time zone: a fixed zone 14 hours ahead, with no daylight saving.
    qputenv("TZ", "<+14>-14");
    // POSIX counts TZ offsets westward, so -14 means 14 hours east of UTC. tzset makes the C
    // library take up the new value.
    tzset();
    QCoreApplication app(argc, argv);
    Rehearsal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rehearsal.moc"
