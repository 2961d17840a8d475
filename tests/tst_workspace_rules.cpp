/*
 * Checks the rules that Workspace applies to access, its queue of operations, arrivals,
 * evaluations and interrupted deliveries, and the reading and writing of instants as text. A data
 * slot lists the rows; the slot it belongs to builds a new fixture workspace, changes the fields
 * the row names and compares the result with the expected text or value. Refusals are caught by
 * outcome, which gives "ok" when the call goes through. Where a rule reads the clock, a FixedClock
 * has to be in place before the call. After a refused change the whole workspace is compared with
 * a copy taken before it, so a half-made change fails the test as surely as a wrong error does.
 */
#include "Instant.h"
#include "Workspace.h"
#include "WorkspaceFixture.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace WorkspaceFixture;

// Columns and QFETCH pass values through Qt's metatype system, which has to know each column's
// type. The macro specialises a Qt template, so it stands at global scope, before the unnamed
// namespace opens.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(Arrival)
Q_DECLARE_METATYPE(Operation)

namespace {
// Refusals with wording of their own are compared as full text, so rewording one in Workspace
// means changing it here too. The other refusals are compared as the short words "expired" and
// "scope".
const QString movedOn =
    QStringLiteral("This arrival has already moved on. Refresh the session before changing it.");
const QString offRoster = QStringLiteral(
    "This audition is no longer on the current roster. Its saved work is available for review.");
const QString outsideWindow =
    QStringLiteral("Please ask the casting team to check you in outside the scheduled check-in window.");
const QString badEvaluation = QStringLiteral("Choose 1\u20135 stars and keep notes under 5,000 characters.");
// Comparisons such as < and > with NaN are false, so a limit written as "refuse when the age is
// above the maximum" would let NaN through. The rows that use it on a timed workspace expect a
// refusal.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// QTest runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, which fills its table. A renamed test needs its data slot renamed with it, or QFETCH
// finds no columns. No state is kept in the class, so the tests do not depend on their order.
class WorkspaceRules : public QObject {
    Q_OBJECT

private slots:
    void authorizeWindow_data();
    void authorizeWindow();

    void enqueueAdmission_data();
    void enqueueAdmission();
    void enqueueIgnoresQueuedId();

    void allowedActions_data();
    void allowedActions();
    void actionWritesPerson_data();
    void actionWritesPerson();
    void actionQueuesBeforeChanging();
    void actionFindsPerson();
    void kioskWindow_data();
    void kioskWindow();
    void errorOrder_data();
    void errorOrder();

    void saveEvaluation_data();
    void saveEvaluation();
    void saveEvaluationQueuesFeedback();

    void recoverQueue();
    void predecessor_data();
    void predecessor();

    void parseInstant_data();
    void parseInstant();
    void formatInstant_data();
    void formatInstant();
};

// Limits are tested in pairs: the last second that passes and the first that does not. Rows where
// two rules could refuse show which one answers first.
void WorkspaceRules::authorizeWindow_data() {
    QTest::addColumn<double>("verifiedAt");
    QTest::addColumn<double>("lastOpenedAt");
    QTest::addColumn<bool>("rehearsal");
    QTest::addColumn<std::optional<bool>>("revoked");
    QTest::addColumn<QString>("productionId");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("expected");

    // The optional is left empty for a workspace that says nothing of revocation. It must act like
    // an explicit false; true alone refuses.
    const std::optional<bool> absent;
    QTest::newRow("fresh") << now << now << false << absent << production << true << "ok";
    // 72 hours are 72 * 3600 = 259200 seconds, and the limit itself still passes; 259201 is the
    // first age refused.
    QTest::newRow("verified 72 h ago")
        << now - 259200 << now << false << absent << production << true << "ok";
    QTest::newRow("verified 72 h 1 s ago")
        << now - 259201 << now << false << absent << production << true << "expired";
    // A verification time slightly ahead of the clock is tolerated up to and including 120
    // seconds. The same allowance holds for the time of last opening, so a clock set back by more
    // than two minutes closes the workspace.
    QTest::newRow("verified 120 s ahead")
        << now + 120 << now << false << absent << production << true << "ok";
    QTest::newRow("verified 121 s ahead")
        << now + 121 << now << false << absent << production << true << "expired";
    QTest::newRow("opened 120 s ahead") << now << now + 120 << false << absent << production << true << "ok";
    QTest::newRow("opened 121 s ahead")
        << now << now + 121 << false << absent << production << true << "expired";
    // These rows ask for reading, not editing, so the refusal cannot come from a missing right to
    // edit.
    QTest::newRow("verified NaN") << notANumber << now << false << absent << production << false << "expired";
    QTest::newRow("opened NaN") << now << notANumber << false << absent << production << false << "expired";
    QTest::newRow("revoked") << now << now << false << std::optional<bool>(true) << production << false
                             << "expired";
    QTest::newRow("revoked false") << now << now << false << std::optional<bool>(false) << production << true
                                   << "ok";
    // A rehearsal skips the time checks altogether: it was verified at 0, in 1970, and opened a
    // day ahead of the clock, yet passes. Revocation is not a time check and still closes it, as
    // the third rehearsal row shows.
    QTest::newRow("rehearsal ignores window")
        << 0.0 << now + 86400 << true << absent << production << true << "ok";
    QTest::newRow("rehearsal with NaN times")
        << notANumber << notANumber << true << absent << production << true << "ok";
    QTest::newRow("rehearsal revoked")
        << 0.0 << 0.0 << true << std::optional<bool>(true) << production << false << "expired";
    QTest::newRow("unknown production") << now << now << false << absent << "p-x" << false << "scope";
    // Both rules are broken here: the verification is a second too old and the production is
    // unknown. The answer is "expired", so the window has to be checked before the production is
    // looked up.
    QTest::newRow("window before production")
        << now - 259201 << now << false << absent << "p-x" << false << "expired";
    // The same production passes for reading and is refused for editing, which makes the edit flag
    // the deciding value.
    QTest::newRow("read-only, reading") << now << now << false << absent << readOnly << false << "ok";
    QTest::newRow("read-only, editing") << now << now << false << absent << readOnly << true << "scope";
}

void WorkspaceRules::authorizeWindow() {
    QFETCH(double, verifiedAt);
    QFETCH(double, lastOpenedAt);
    QFETCH(bool, rehearsal);
    QFETCH(std::optional<bool>, revoked);
    QFETCH(QString, productionId);
    QFETCH(bool, edit);
    QFETCH(QString, expected);

    Workspace workspace = WorkspaceFixture::workspace();
    workspace.verifiedAt = verifiedAt;
    workspace.lastOpenedAt = lastOpenedAt;
    workspace.rehearsal = rehearsal;
    workspace.accessRevoked = revoked;
    // The time is handed to authorize as an argument, so this test needs no FixedClock. The second
    // call below expects "expired" for the unknown and read-only productions too, because the
    // window is checked before them.
    QCOMPARE(outcome([&] { workspace.authorize(productionId, edit, now); }), expected);
    // A clock that reads NaN never opens a timed workspace.
    if (!rehearsal)
        QCOMPARE(outcome([&] { workspace.authorize(productionId, edit, notANumber); }),
                 QStringLiteral("expired"));
}

// Each row after the accepted ones departs from them in one respect, so a row that starts to pass
// points to the check that was lost. An empty display means the workspace is used by staff and not
// shown as a kiosk or lobby screen.
void WorkspaceRules::enqueueAdmission_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("displayProduction");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ownerId");
    QTest::addColumn<QString>("productionId");
    QTest::addColumn<QString>("audition");
    QTest::addColumn<double>("clock");
    QTest::addColumn<QString>("expected");

    QTest::newRow("staff") << ""
                           << ""
                           << "start" << owner << production << "a-waiting" << now << "ok";
    QTest::newRow("kiosk check-in") << "kiosk" << production << "checkIn" << owner << production
                                    << "a-scheduled" << now << "ok";
    // "start" is accepted for this same waiting person in the staff row, so the refusal comes from
    // the display: a kiosk may queue a check-in and is refused this other kind.
    QTest::newRow("kiosk other kind")
        << "kiosk" << production << "start" << owner << production << "a-waiting" << now << "scope";
    // The operation itself is the one the kiosk check-in row accepts; what differs is that the
    // display is bound to another production.
    QTest::newRow("kiosk other production")
        << "kiosk" << readOnly << "checkIn" << owner << production << "a-scheduled" << now << "scope";
    QTest::newRow("lobby") << "lobby" << production << "checkIn" << owner << production << "a-scheduled"
                           << now << "scope";
    QTest::newRow("another owner") << ""
                                   << ""
                                   << "start"
                                   << "owner-2" << production << "a-waiting" << now << "scope";
    QTest::newRow("unknown audition") << ""
                                      << ""
                                      << "start" << owner << production << "a-x" << now << "scope";
    QTest::newRow("audition of another production")
        << ""
        << ""
        << "start" << owner << production << "r-1" << now << "scope";
    QTest::newRow("off the roster") << ""
                                    << ""
                                    << "checkIn" << owner << production << "a-absent" << now << "scope";
    QTest::newRow("read-only production") << ""
                                          << ""
                                          << "checkIn" << owner << readOnly << "r-1" << now << "scope";
    // Here the clock moves on instead of the verification time moving back: 72 hours and one
    // second later, queueing is refused just as opening is.
    QTest::newRow("window closed") << ""
                                   << ""
                                   << "start" << owner << production << "a-waiting" << now + 259201
                                   << "expired";
}

void WorkspaceRules::enqueueAdmission() {
    QFETCH(QString, display);
    QFETCH(QString, displayProduction);
    QFETCH(QString, kind);
    QFETCH(QString, ownerId);
    QFETCH(QString, productionId);
    QFETCH(QString, audition);
    QFETCH(double, clock);
    QFETCH(QString, expected);

    // enqueue takes no time argument and reads the clock for its access check, so the clock must
    // be fixed before it is called.
    FixedClock fixed(clock);
    Workspace workspace = WorkspaceFixture::workspace();
    // An empty name leaves publicDisplay as the fixture has it. Building a PublicDisplay from
    // empty strings would be a display with no valid kind, not the absence of one.
    if (!display.isEmpty())
        workspace.publicDisplay = PublicDisplay(display, displayProduction, date);
    const Workspace before = workspace;
    const Operation queued(ownerId, productionId, audition, kind, {});

    QCOMPARE(outcome([&] { workspace.enqueue(queued); }), expected);
    if (expected == QLatin1String("ok")) {
        // The queue must hold exactly the operation passed in, which also shows that enqueue
        // neither stamps nor rewrites it on the way.
        QCOMPARE(workspace.operations, RecordList<Operation>{queued});
    } else {
        QCOMPARE(workspace, before);
    }
}

// Queueing is idempotent by id. The second operation names another person and another kind, both
// acceptable on their own, but carries the first one's id: it is dropped without an error, and the
// first is neither replaced nor updated.
void WorkspaceRules::enqueueIgnoresQueuedId() {
    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    const Operation first(owner, production, QStringLiteral("a-waiting"), QStringLiteral("start"), {});
    workspace.enqueue(first);
    Operation sameId(owner, production, QStringLiteral("a-room"), QStringLiteral("done"), {});
    sameId.id = first.id;
    workspace.enqueue(sameId);
    QCOMPARE(workspace.operations, RecordList<Operation>{first});
}

void WorkspaceRules::allowedActions_data() {
    QTest::addColumn<QString>("audition");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("allowed");

    // Two entries are not actions at all: "dance" and the empty string. They are crossed with
    // every person like the rest, so an unknown action must end in a refusal and not fall through
    // to some default.
    const QStringList actions{"checkIn", "start", "done", "signOut", "noShow", "dance", ""};
    // The permitted moves from each arrival state; whatever is missing from a list is refused.
    // Crossing 5 people with 7 actions gives 35 rows, of which 5 are allowed. The done and no-show
    // people have empty lists, so both states are final.
    const QList<std::pair<QString, QStringList>> table{
        {"a-scheduled", {"checkIn", "noShow"}},
        {"a-waiting", {"start", "signOut"}},
        {"a-room", {"done"}},
        {"a-done", {}},
        {"a-noshow", {}},
    };
    for (const auto &[audition, allowed] : table) {
        for (const QString &action : actions)
            QTest::addRow("%s %s", qPrintable(audition), qPrintable(action))
                << audition << action << allowed.contains(action);
    }
}

void WorkspaceRules::allowedActions() {
    QFETCH(QString, audition);
    QFETCH(QString, action);
    QFETCH(bool, allowed);

    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    const Workspace before = workspace;
    const QString result = outcome([&] { workspace.applyAction(action, production, audition, date, now); });
    // An unknown action gets the same message as one that comes too late, so a caller cannot tell
    // the two apart by the text.
    QCOMPARE(result, allowed ? QStringLiteral("ok") : movedOn);
    if (!allowed)
        QCOMPARE(workspace, before);
}

// The arrival state is worked out from the status and the times together. A check-in leaves the
// status at "SCHEDULED" and shows as waiting through its check-in time; signing out also gives
// "SCHEDULED", but the check-out time makes it done. Code that looks at the status alone would
// confuse these two with a person who has not come yet.
void WorkspaceRules::actionWritesPerson_data() {
    QTest::addColumn<QString>("audition");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("checkinWritten");
    QTest::addColumn<bool>("checkoutWritten");
    QTest::addColumn<Arrival>("arrival");

    QTest::newRow("checkIn") << "a-scheduled"
                             << "checkIn"
                             << "SCHEDULED" << true << false << Arrival::waiting;
    QTest::newRow("noShow") << "a-scheduled"
                            << "noShow"
                            << "NO_SHOW" << false << false << Arrival::noShow;
    QTest::newRow("start") << "a-waiting"
                           << "start"
                           << "IN_PROGRESS" << false << false << Arrival::inRoom;
    QTest::newRow("signOut") << "a-waiting"
                             << "signOut"
                             << "SCHEDULED" << false << true << Arrival::done;
    QTest::newRow("done") << "a-room"
                          << "done"
                          << "COMPLETED" << false << true << Arrival::done;
}

void WorkspaceRules::actionWritesPerson() {
    QFETCH(QString, audition);
    QFETCH(QString, action);
    QFETCH(QString, status);
    QFETCH(bool, checkinWritten);
    QFETCH(bool, checkoutWritten);
    QFETCH(Arrival, arrival);

    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    const Person before = personOf(workspace, audition);
    // A fractional action time is written with whole seconds in UTC.
    const double at = now - 90.75;
    // The fixture's now is 10:00:00, so 90.75 seconds earlier is 09:58:29.25, written as 09:58:29.
    // The fraction is lost in the person's record but kept in the operation's createdAt, which is
    // compared with the same unrounded value below.
    workspace.applyAction(action, production, audition, date, at);

    // The expected person starts as a copy of the old one and takes over just the fields the row
    // names. Comparing whole records then also catches an action that writes a field it should
    // leave alone.
    Person expected = before;
    expected.status = status;
    if (checkinWritten)
        expected.checkinTime = QStringLiteral("2026-03-04T09:58:29Z");
    if (checkoutWritten)
        expected.checkoutTime = QStringLiteral("2026-03-04T09:58:29Z");
    QCOMPARE(personOf(workspace, audition), expected);
    QCOMPARE(personOf(workspace, audition).arrival(), arrival);

    QCOMPARE(workspace.operations.size(), 1);
    const Operation &queued = workspace.operations.first();
    QCOMPARE(queued.ownerId, owner);
    QCOMPARE(queued.productionId, production);
    QCOMPARE(queued.auditionId, audition);
    QCOMPARE(queued.kind, action);
    QCOMPARE(queued.entityId, QString());
    QCOMPARE(queued.createdAt, at);
    QCOMPARE(queued.state, Delivery::pending);
    QCOMPARE(queued.attempts, 0);
    QCOMPARE(queued.writeStarted, std::nullopt);
    // For an action this field always holds a value: true for a check-in, false for the others.
    // Feedback leaves it unset, so "false" and "not set" are different states and must not be
    // merged.
    QCOMPARE(queued.confirmCheckIn, std::optional<bool>(action == QLatin1String("checkIn")));
    QCOMPARE(queued.autoSync, std::optional<bool>(true));
    QCOMPARE(queued.message, QStringLiteral("Saved on this device"));
    QCOMPARE(queued.serverId, std::nullopt);
    // 36 characters is the length of a UUID written with hyphens and without braces. The
    // comparison with toUpper requires its letters to be upper case.
    QCOMPARE(queued.id.size(), 36);
    QCOMPARE(queued.id, queued.id.toUpper());
}

void WorkspaceRules::actionQueuesBeforeChanging() {
    // The access check reads the clock, not the action's time: an action recorded long ago still passes while
    // the window is open, and a fresh action fails once it has closed.
    Workspace workspace = WorkspaceFixture::workspace();
    {
        FixedClock fixed;
        // The action time of 1000 is a few minutes into 1970, far outside the 72 hours, and is
        // accepted because the fixed clock stands inside them. The braces end this clock's life
        // before the next one is made.
        workspace.applyAction(QStringLiteral("checkIn"), production, QStringLiteral("a-scheduled"), date,
                              1000);
        QCOMPARE(workspace.operations.size(), 1);
    }
    {
        FixedClock late(now + 259201);
        const Workspace before = workspace;
        QCOMPARE(outcome([&] {
                     workspace.applyAction(QStringLiteral("start"), production, QStringLiteral("a-waiting"),
                                           date, now);
                 }),
                 QStringLiteral("expired"));
        // The refusal comes from queueing, and the person must still be untouched at that point.
        // If the person were changed first, the roster would show a start that no queued operation
        // would ever deliver.
        QCOMPARE(workspace, before);
    }
}

// With a date, the person must be on that day's roster: "b-1" exists, but a day later, and is
// refused. These refusals read "scope", unlike the off-roster message that errorOrder expects for
// "a-absent".
void WorkspaceRules::actionFindsPerson() {
    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    SessionDay nextDay(production, QStringLiteral("2026-03-05"), {person(QStringLiteral("b-1"))},
                       std::nullopt, 1);
    workspace.days.append(nextDay);
    const Workspace before = workspace;

    QCOMPARE(outcome([&] { workspace.applyAction("checkIn", production, "b-1", date, now); }), "scope");
    QCOMPARE(outcome([&] { workspace.applyAction("checkIn", readOnly, "b-1", std::nullopt, now); }), "scope");
    QCOMPARE(outcome([&] { workspace.applyAction("checkIn", production, "zz", std::nullopt, now); }),
             "scope");
    QCOMPARE(workspace, before);

    // Without a date every day of the production is searched.
    workspace.applyAction("checkIn", production, "b-1", std::nullopt, now);
    QCOMPARE(workspace.days.last().people.first().arrival(), Arrival::waiting);
}

// A kiosk accepts a check-in up to an hour either side of the scheduled time, limits included:
// 3600 seconds pass and 3601 do not. The time measured is the action's own, since the clock stays
// at now in all rows.
void WorkspaceRules::kioskWindow_data() {
    QTest::addColumn<QString>("scheduled");
    QTest::addColumn<double>("at");
    QTest::addColumn<bool>("rehearsal");
    QTest::addColumn<QString>("expected");

    const QString at10 = QStringLiteral("2026-03-04T10:00:00Z");
    QTest::newRow("on time") << at10 << now << false << "ok";
    QTest::newRow("3600 s early") << at10 << now - 3600 << false << "ok";
    QTest::newRow("3600 s late") << at10 << now + 3600 << false << "ok";
    QTest::newRow("3601 s early") << at10 << now - 3601 << false << outsideWindow;
    QTest::newRow("3601 s late") << at10 << now + 3601 << false << outsideWindow;
    // 12:30:00.250 at +02:00 is 10:30:00.250 in UTC, a quarter of a second from an action at now +
    // 1800. If the offset were ignored, the two would lie two hours apart and the check-in would
    // be refused.
    QTest::newRow("offset zone") << QStringLiteral("2026-03-04T12:30:00.250+02:00") << now + 1800 << false
                                 << "ok";
    QTest::newRow("ten hours early") << QStringLiteral("2026-03-04T20:00:00Z") << now << false
                                     << outsideWindow;
    // With no usable scheduled time there is nothing to measure against, and the kiosk refuses
    // instead of letting the person in. A time without a zone counts as unusable, in line with
    // parseInstant, which gives no value for it.
    QTest::newRow("no scheduled time") << QString() << now << false << outsideWindow;
    QTest::newRow("scheduled without zone")
        << QStringLiteral("2026-03-04T10:00:00") << now << false << outsideWindow;
    QTest::newRow("NaN time") << at10 << notANumber << false << outsideWindow;
    QTest::newRow("rehearsal has no window") << QStringLiteral("2026-03-04T20:00:00Z") << now << true << "ok";
    QTest::newRow("rehearsal, no scheduled time") << QString() << now << true << "ok";
}

void WorkspaceRules::kioskWindow() {
    QFETCH(QString, scheduled);
    QFETCH(double, at);
    QFETCH(bool, rehearsal);
    QFETCH(QString, expected);

    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    workspace.rehearsal = rehearsal;
    workspace.publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
    // The time is set by position but the action finds the person by id, so this relies on
    // "a-scheduled" being first on the fixture's first day. Reordering the fixture would put the
    // row's time on someone else.
    workspace.days[0].people[0].scheduledTime = scheduled;
    const Workspace before = workspace;
    QCOMPARE(outcome([&] { workspace.applyAction("checkIn", production, "a-scheduled", date, at); }),
             expected);
    if (expected != QLatin1String("ok"))
        QCOMPARE(workspace, before);

    // Staff at the machine have no window at all.
    Workspace staff = before;
    // The copy keeps the row's scheduled time and loses just the display. Its check-in comes 36000
    // seconds, ten hours, after now and passes even in the rows where the kiosk was refused.
    staff.publicDisplay.reset();
    QCOMPARE(outcome([&] { staff.applyAction("checkIn", production, "a-scheduled", date, now + 36000); }),
             "ok");
}

// The order of the checks decides which message a person reads, so it is part of the behaviour.
// Most rows break two rules at once and name the one that must answer: first the roster, then the
// display's day, then the check-in window, then the arrival state, and last the limits the queue
// puts on a display.
void WorkspaceRules::errorOrder_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("displayDate");
    QTest::addColumn<QString>("audition");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");

    QTest::newRow("roster before arrival") << ""
                                           << ""
                                           << "a-absent"
                                           << "dance" << offRoster;
    QTest::newRow("roster before display day") << "kiosk"
                                               << "2026-03-05"
                                               << "a-absent"
                                               << "checkIn" << offRoster;
    QTest::newRow("display day before window") << "kiosk"
                                               << "2026-03-05"
                                               << "a-scheduled"
                                               << "checkIn"
                                               << "scope";
    QTest::newRow("window before arrival") << "kiosk" << date << "a-done"
                                           << "checkIn" << outsideWindow;
    // A no-show is a permitted move for this scheduled person, as allowedActions has it, so the
    // arrival check lets it by. The refusal is left to the queue, where a kiosk may add just
    // check-ins.
    QTest::newRow("kiosk refuses other actions in the queue") << "kiosk" << date << "a-scheduled"
                                                              << "noShow"
                                                              << "scope";
    QTest::newRow("lobby refuses in the queue") << "lobby" << date << "a-scheduled"
                                                << "checkIn"
                                                << "scope";
}

void WorkspaceRules::errorOrder() {
    QFETCH(QString, display);
    QFETCH(QString, displayDate);
    QFETCH(QString, audition);
    QFETCH(QString, action);
    QFETCH(QString, expected);

    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    // The finished person's scheduled time lies outside the window, so the window speaks before the arrival.
    workspace.days[0].people[3].scheduledTime = QStringLiteral("2026-03-04T18:00:00Z");
    if (!display.isEmpty())
        workspace.publicDisplay = PublicDisplay(display, production, displayDate);
    const Workspace before = workspace;
    // The action is always for the fixture's date. A row whose display is set to 2026-03-05 is
    // therefore a screen showing another day than the one asked for.
    QCOMPARE(outcome([&] { workspace.applyAction(action, production, audition, date, now); }), expected);
    QCOMPARE(workspace, before);
}

// Ratings 1 and 5 and notes of exactly 5000 characters are the outermost values that pass. The row
// with rating 0 and an unknown audition breaks two rules and shows that the content is checked
// before the audition.
void WorkspaceRules::saveEvaluation_data() {
    QTest::addColumn<int>("rating");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("audition");
    QTest::addColumn<QString>("productionId");
    QTest::addColumn<QString>("expected");

    // "e" with a combining accent and a family emoji are one character each but several UTF-16 units.
    const QString accented = QStringLiteral("e\u0301");
    // Three emoji of two UTF-16 units each and two joiners make 8 units for one visible character.
    // Repeated 5000 times, that is 40000 units and must still pass, so the limit cannot be taken
    // from QString::size(), which would count 8 for each.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QTest::newRow("rating 1") << 1 << ""
                              << "a-room" << production << "ok";
    QTest::newRow("rating 5") << 5 << ""
                              << "a-room" << production << "ok";
    QTest::newRow("rating 0") << 0 << ""
                              << "a-room" << production << badEvaluation;
    QTest::newRow("rating 6") << 6 << ""
                              << "a-room" << production << badEvaluation;
    QTest::newRow("5000 accented") << 3 << accented.repeated(5000) << "a-room" << production << "ok";
    QTest::newRow("5000 emoji") << 3 << family.repeated(5000) << "a-room" << production << "ok";
    QTest::newRow("5001 characters") << 3 << QString(5001, u'x') << "a-room" << production << badEvaluation;
    QTest::newRow("validation first") << 0 << ""
                                      << "a-x" << production << badEvaluation;
    QTest::newRow("off the roster") << 3 << ""
                                    << "a-absent" << production << "scope";
    QTest::newRow("read-only") << 3 << ""
                               << "r-1" << readOnly << "scope";
}

void WorkspaceRules::saveEvaluation() {
    QFETCH(int, rating);
    QFETCH(QString, notes);
    QFETCH(QString, audition);
    QFETCH(QString, productionId);
    QFETCH(QString, expected);

    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    const Workspace before = workspace;
    const Evaluation evaluation(QStringLiteral("e-1"), productionId, audition, rating, notes,
                                QStringLiteral("Callback"), {QStringLiteral("Natural timing")});
    // An accepted evaluation leaves two traces, the record and one operation. A refused one must
    // leave neither, which matters most for the last rows, where the content is valid and the
    // refusal concerns the audition or production.
    QCOMPARE(outcome([&] { workspace.saveEvaluation(evaluation); }), expected);
    if (expected == QLatin1String("ok")) {
        QCOMPARE(workspace.evaluations, QList<Evaluation>{evaluation});
        QCOMPARE(workspace.operations.size(), 1);
    } else {
        QCOMPARE(workspace, before);
    }
}

// Saving the same evaluation twice keeps both records and queues both deliveries; it is not an
// update by id. Each operation needs an id of its own, since enqueue would silently drop the
// second if it reused the first one's. The evaluation's id travels in entityId instead.
void WorkspaceRules::saveEvaluationQueuesFeedback() {
    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    const Evaluation evaluation(QStringLiteral("e-1"), production, QStringLiteral("a-done"), 4,
                                QStringLiteral("ok"), QStringLiteral("Hold"), {});
    workspace.saveEvaluation(evaluation);
    workspace.saveEvaluation(evaluation);

    QCOMPARE(workspace.evaluations, (QList<Evaluation>{evaluation, evaluation}));
    QCOMPARE(workspace.operations.size(), 2);
    QVERIFY(workspace.operations[0].id != workspace.operations[1].id);
    for (const Operation &queued : std::as_const(workspace.operations)) {
        QCOMPARE(queued.kind, QStringLiteral("feedback"));
        QCOMPARE(queued.entityId, QStringLiteral("e-1"));
        QCOMPARE(queued.ownerId, owner);
        QCOMPARE(queued.auditionId, QStringLiteral("a-done"));
        QCOMPARE(queued.createdAt, now);
        QCOMPARE(queued.confirmCheckIn, std::nullopt);
        QCOMPARE(queued.autoSync, std::nullopt);
        QCOMPARE(queued.state, Delivery::pending);
    }
}

// An operation still marked as sending was cut off before its outcome was known. It goes back to
// pending with a message that asks for a check, while its attempts and writeStarted stay as they
// were, keeping the evidence that a write may have reached the server. Pending, attention and
// accepted operations are left alone.
void WorkspaceRules::recoverQueue() {
    Workspace workspace = WorkspaceFixture::workspace();
    Operation sending = operation("a-room", "done", now, Delivery::sending);
    sending.attempts = 2;
    sending.writeStarted = true;
    sending.message = QStringLiteral("Sending to ORV");
    workspace.operations = {operation("a-room", "start", now, Delivery::pending), sending,
                            operation("a-done", "done", now, Delivery::attention),
                            operation("a-done", "start", now, Delivery::accepted)};
    Workspace expected = workspace;
    expected.operations[1].state = Delivery::pending;
    expected.operations[1].message = QStringLiteral("Interrupted \u00B7 verify with ORV before retrying");

    workspace.recoverQueue();
    QCOMPARE(workspace, expected);

    Workspace empty = WorkspaceFixture::workspace();
    empty.recoverQueue();
    QCOMPARE(empty, WorkspaceFixture::workspace());
}

// An operation has to wait while an earlier one for the same audition and production is
// unresolved. Of the four delivery states used here, accepted alone releases what follows;
// attention blocks just as pending and sending do. The kinds matter as well: a start does not wait
// for feedback, whereas a take does.
void WorkspaceRules::predecessor_data() {
    QTest::addColumn<RecordList<Operation>>("queue");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("expected");

    const auto op = [](const char *audition, const char *kind, double at,
                       Delivery state = Delivery::pending) {
        return operation(QString::fromLatin1(audition), QString::fromLatin1(kind), at, state);
    };
    QTest::newRow("alone") << RecordList<Operation>{op("a", "checkIn", now)} << 0 << false;
    QTest::newRow("start after check-in")
        << RecordList<Operation>{op("a", "checkIn", now), op("a", "start", now + 1)} << 1 << true;
    QTest::newRow("check-in before start")
        << RecordList<Operation>{op("a", "checkIn", now), op("a", "start", now + 1)} << 0 << false;
    QTest::newRow("start ignores feedback")
        << RecordList<Operation>{op("a", "feedback", now), op("a", "start", now + 1)} << 1 << false;
    QTest::newRow("feedback waits for check-in")
        << RecordList<Operation>{op("a", "checkIn", now), op("a", "feedback", now + 1)} << 1 << true;
    QTest::newRow("take waits for feedback")
        << RecordList<Operation>{op("a", "feedback", now), op("a", "take", now + 1)} << 1 << true;
    // Order goes by createdAt, not by place in the queue: the start stands first but is a second
    // younger than the check-in, so it waits. Place decides when the times are equal, as the two
    // rows that follow show, which keeps two operations from blocking each other for ever.
    QTest::newRow("earlier time queued later")
        << RecordList<Operation>{op("a", "start", now + 1), op("a", "checkIn", now)} << 0 << true;
    QTest::newRow("equal times, first free")
        << RecordList<Operation>{op("a", "checkIn", now), op("a", "start", now)} << 0 << false;
    QTest::newRow("equal times, second waits")
        << RecordList<Operation>{op("a", "checkIn", now), op("a", "start", now)} << 1 << true;
    QTest::newRow("attention still blocks")
        << RecordList<Operation>{op("a", "checkIn", now, Delivery::attention), op("a", "start", now + 1)} << 1
        << true;
    QTest::newRow("sending blocks") << RecordList<Operation>{op("a", "checkIn", now, Delivery::sending),
                                                             op("a", "start", now + 1)}
                                    << 1 << true;
    QTest::newRow("accepted releases")
        << RecordList<Operation>{op("a", "checkIn", now, Delivery::accepted), op("a", "start", now + 1)} << 1
        << false;
    QTest::newRow("other audition") << RecordList<Operation>{op("b", "checkIn", now),
                                                             op("a", "start", now + 1)}
                                    << 1 << false;
    RecordList<Operation> otherProduction{op("a", "checkIn", now), op("a", "start", now + 1)};
    otherProduction[0].productionId = readOnly;
    QTest::newRow("other production") << otherProduction << 1 << false;
    // An index of -1 asks about an operation that is not in the queue. It is dated 100 seconds
    // before the queued check-in, so nothing precedes it in time, and the answer is still true: an
    // operation the queue does not know must not be sent.
    QTest::newRow("not queued") << RecordList<Operation>{op("a", "checkIn", now)} << -1 << true;
}

void WorkspaceRules::predecessor() {
    QFETCH(RecordList<Operation>, queue);
    QFETCH(int, asked);
    QFETCH(bool, expected);

    Workspace workspace = WorkspaceFixture::workspace();
    workspace.operations = queue;
    const Operation op = asked >= 0 ? queue.at(asked) : operation("a", "checkIn", now - 100);
    QCOMPARE(workspace.hasUnresolvedPredecessor(op), expected);
}

// The accepted form is strict: full date, "T", hours to seconds, an optional fraction with at
// least one digit, then "Z" or an offset with a colon. Anything before or after it, even a line
// break, gives no value.
void WorkspaceRules::parseInstant_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");

    const std::optional<double> none;
    QTest::newRow("Z") << "2026-03-04T10:00:00Z" << std::optional(now);
    QTest::newRow("fraction") << "2026-03-04T10:00:00.5Z" << std::optional(now + 0.5);
    QTest::newRow("long fraction") << "2026-03-04T10:00:00.123456789Z" << std::optional(now + 0.123456789);
    QTest::newRow("positive offset") << "2026-03-04T12:00:00+02:00" << std::optional(now);
    // 05:30 at -04:30 is 10:00 in UTC, since a negative offset is added back. The half hour also
    // shows that the offset's minutes take the same sign as its hours.
    QTest::newRow("negative offset") << "2026-03-04T05:30:00-04:30" << std::optional(now);
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << std::optional(1709164800.0);
    QTest::newRow("before 1970") << "1969-12-31T23:59:59Z" << std::optional(-1.0);
    QTest::newRow("empty") << "" << none;
    QTest::newRow("bare date") << "2026-03-04" << none;
    QTest::newRow("no zone") << "2026-03-04T10:00:00" << none;
    QTest::newRow("no zone, fraction") << "2026-03-04T10:00:00.5" << none;
    QTest::newRow("space for T") << "2026-03-04 10:00:00Z" << none;
    QTest::newRow("no seconds") << "2026-03-04T10:00Z" << none;
    QTest::newRow("empty fraction") << "2026-03-04T10:00:00.Z" << none;
    QTest::newRow("offset without colon") << "2026-03-04T10:00:00+0200" << none;
    QTest::newRow("hour-only offset") << "2026-03-04T10:00:00+02" << none;
    QTest::newRow("trailing space") << "2026-03-04T10:00:00Z " << none;
    QTest::newRow("leading space") << " 2026-03-04T10:00:00Z" << none;
    QTest::newRow("trailing line break") << "2026-03-04T10:00:00Z\n" << none;
    QTest::newRow("30 February") << "2026-02-30T10:00:00Z" << none;
    QTest::newRow("29 February, common year") << "2026-02-29T10:00:00Z" << none;
    // 1900 and 2100 can be divided by 4 and by 100 but not by 400, so they have no 29 February;
    // 2000 can be divided by 400 and has one.
    QTest::newRow("29 February 1900, a century") << "1900-02-29T00:00:00Z" << none;
    QTest::newRow("29 February 2100, a century") << "2100-02-29T00:00:00Z" << none;
    QTest::newRow("29 February 2000, every 400 years")
        << "2000-02-29T00:00:00Z" << std::optional(951782400.0);
    QTest::newRow("month 13") << "2026-13-04T10:00:00Z" << none;
    QTest::newRow("hour 24") << "2026-03-04T24:00:00Z" << none;
    QTest::newRow("second 60") << "2026-03-04T10:00:60Z" << none;
    QTest::newRow("short year") << "26-03-04T10:00:00Z" << none;
    QTest::newRow("sign in year") << "+2026-03-04T10:00:00Z" << none;
    // U+0660 counts as a decimal digit in Unicode, so a test such as QChar::isDigit would accept
    // it. The parser must take ASCII digits alone.
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("2026-03-04T10:00:0\u0660Z") << none;
}

void WorkspaceRules::parseInstant() {
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    // The leading colons are needed: inside the class the plain name means this test slot, which
    // hides the free function.
    const std::optional<double> parsed = ::parseInstant(text);
    // QCOMPARE leaves the function when it fails, so past this line both values are present or
    // both absent, and reading *parsed below is defined whenever expected is set.
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected)
        QVERIFY2(std::abs(*parsed - *expected) < 1e-6, qPrintable(QString::number(*parsed, 'f', 9)));
}

// Fractions are cut downwards, not towards zero: -0.5 becomes -1 and so 23:59:59 on the last day
// of 1969, where cutting towards zero would give midnight of 1970. Values with no four-digit year
// to write, among them NaN, infinity and 253402300800, the first second of year 10000, give an
// empty string.
void WorkspaceRules::formatInstant_data() {
    QTest::addColumn<double>("instant");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole") << now << "2026-03-04T10:00:00Z";
    QTest::newRow("fraction dropped") << now + 0.999 << "2026-03-04T10:00:00Z";
    QTest::newRow("before 1970") << -0.5 << "1969-12-31T23:59:59Z";
    QTest::newRow("epoch") << 0.0 << "1970-01-01T00:00:00Z";
    QTest::newRow("NaN") << notANumber << "";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
    QTest::newRow("year 10000") << 253402300800.0 << "";
}

void WorkspaceRules::formatInstant() {
    QFETCH(double, instant);
    QFETCH(QString, expected);
    QCOMPARE(::formatInstant(instant), expected);
    // Whatever was written must be read back as the same whole second: now + 0.999 returns as now,
    // and -0.5 as -1. The rows with empty text have nothing to read back.
    if (!expected.isEmpty())
        QCOMPARE(::parseInstant(expected), std::optional(std::floor(instant)));
}

// No window is needed, so the guiless main suffices. As the class with Q_OBJECT is defined in a
// .cpp file, the moc output has to be included after it, under this file's own name.
QTEST_GUILESS_MAIN(WorkspaceRules)
#include "tst_workspace_rules.moc"
