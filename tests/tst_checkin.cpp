/*
 * Runs Qt Test cases against check-in codes, reminders, attendance merging and the contexts that
 * decide whether a person may still be acted on or shown. Data slots feed rows to the slot of the
 * same name, and that slot builds its own workspace from WorkspaceFixture, bends it as the row
 * asks and compares the result. Calls that may refuse go through outcome, which turns success into
 * "ok" and a refusal into its text, so a single expected column covers both. Where time matters, a
 * FixedClock is set before the call under test. Attendance goes through mergeAttendance, which
 * works out the changes and leaves the workspace alone, and applyAttendance, which writes them.
 */
#include "CheckInCode.h"
#include "CheckInContext.h"
#include "CheckInReminder.h"
#include "ReaderContext.h"
#include "RoomAttendance.h"
#include "RosterPlaces.h"
#include "Workspace.h"
#include "WorkspaceFixture.h"

#include <QTest>

using namespace WorkspaceFixture;

// Test columns travel through Qt's meta-type system, so the types that QFETCH reads back by name
// are declared to it here.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Delivery)

namespace {
// These three texts are compared word for word with what resolve reports, so a change of wording
// there has to be made here too.
const QString notACode = QStringLiteral("This is not a Voridez check-in code.");
const QString alreadyIn = QStringLiteral("This audition has already checked in or moved on.");
const QString noMatch = QStringLiteral(
    "This code does not match the saved session. Ask the casting team to check the date and roster.");
// A well-formed token: 24 lower-case hexadecimal digits. The rows of phoneLink_data derive their
// malformed ones from it, and phoneUrl below must end in the same digits.
const QString token = QStringLiteral("0123456789abcdef01234567");
const QString phoneUrl =
    QStringLiteral("https://app.orvanel.example/portal/audition-checkin/0123456789abcdef01234567");

// Takes the person by value, so the caller's record keeps its old token until the result is
// assigned back.
Person withToken(Person person, const QString &value) {
    person.checkinToken = value;
    return person;
}

// Times left out become empty strings, and a merge takes an empty check-in time as an instruction
// to clear the local one, not as "unknown".
AttendanceRow attendanceRow(const QString &id, const QString &status, const QString &checkin = {},
                            const QString &checkout = {}) {
    return {id, status, checkin, checkout};
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs a slot with its data by the
// _data suffix, so the two names must be changed together. Nothing is kept in the class, so no
// slot depends on another having run.
class CheckIn : public QObject {
    Q_OBJECT

private slots:
    void deskCode_data();
    void deskCode();
    void phoneLink_data();
    void phoneLink();
    void resolve_data();
    void resolve();
    void resolveStopsAtMalformedId();

    void contextValidation_data();
    void contextValidation();

    void reminderCandidates();

    void shouldConfirm_data();
    void shouldConfirm();

    void attendanceMerge();
    void attendanceWaitsForLocalActions_data();
    void attendanceWaitsForLocalActions();
    void attendanceRefusals();
    void attendanceKeepsPlaces_data();
    void attendanceKeepsPlaces();

    void readerContext_data();
    void readerContext();
};

// Both ids may hold ASCII letters, digits and hyphens, 1 to 64 characters long. Rows break the
// rule in one id at a time, so a check missing for either side shows up.
void CheckIn::deskCode_data() {
    QTest::addColumn<QString>("production");
    QTest::addColumn<QString>("audition");
    QTest::addColumn<QString>("expected"); // empty: scope

    const QString longest(64, u'a');
    QTest::newRow("plain") << "p-1"
                           << "a-2"
                           << "orv-casting:checkin:p-1:a-2";
    // The limit is inclusive: 64 characters still form a code, and the 65 of the next row do not.
    QTest::newRow("64 characters") << longest << "A9" << ("orv-casting:checkin:" + longest + ":A9");
    QTest::newRow("65 characters") << "p-1" << QString(65, u'a') << "";
    QTest::newRow("space") << "p 1"
                           << "a-2"
                           << "";
    QTest::newRow("underscore") << "p-1"
                                << "a_2"
                                << "";
    QTest::newRow("empty") << ""
                           << "a-2"
                           << "";
    QTest::newRow("colon") << "p-1"
                           << "a:2"
                           << "";
    // A regular expression ending in $ also matches just before a final line break, so a pattern
    // anchored that way would let this id through.
    QTest::newRow("trailing line break") << "p-1"
                                         << "a-2\n"
                                         << "";
    // This row and the next fail if the check asks Unicode whether a character is a letter or
    // digit, since both characters would then pass.
    QTest::newRow("accented letter") << "p-1" << QStringLiteral("\u00E9") << "";
    QTest::newRow("Arabic-Indic digit") << QStringLiteral("p\u0661") << "a-2"
                                        << "";
}

void CheckIn::deskCode() {
    QFETCH(QString, production);
    QFETCH(QString, audition);
    QFETCH(QString, expected);

    QString code;
    // When desk refuses, the assignment does not happen and code stays empty. That is why the
    // empty expected value can be compared with code in the refused rows as well.
    const QString result = outcome([&] { code = CheckInCode::desk(production, audition); });
    QCOMPARE(result, expected.isEmpty() ? QStringLiteral("scope") : QStringLiteral("ok"));
    QCOMPARE(code, expected);
}

void CheckIn::phoneLink_data() {
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<bool>("absent");
    QTest::addColumn<std::optional<QString>>("expected");

    // A row's value must have exactly the column's type, which a bare std::nullopt does not, hence
    // this typed empty optional.
    const std::optional<QString> none;
    QTest::newRow("token") << std::optional(token) << false << std::optional(phoneUrl);
    // Upper-casing changes just the letters a to f, so this row shows that the check on digits is
    // case-sensitive.
    QTest::newRow("upper-case token") << std::optional(token.toUpper()) << false << none;
    QTest::newRow("23 digits") << std::optional(token.left(23)) << false << none;
    QTest::newRow("25 digits") << std::optional(token + u'0') << false << none;
    QTest::newRow("trailing line break") << std::optional(token + u'\n') << false << none;
    QTest::newRow("no token") << none << false << none;
    // The token itself is well formed here; being off the roster is enough to withhold the link.
    QTest::newRow("off the roster") << std::optional(token) << true << none;
}

void CheckIn::phoneLink() {
    // This local hides the file's token constant, so the rest of the slot works with the row's
    // value.
    QFETCH(std::optional<QString>, token);
    QFETCH(bool, absent);
    QFETCH(std::optional<QString>, expected);

    Person talent = person(QStringLiteral("a-1"));
    talent.checkinToken = token;
    // rosterAbsent is an optional flag and is left unset for people on the roster, as opposed to
    // being set to false.
    if (absent)
        talent.rosterAbsent = true;
    QCOMPARE(CheckInCode::phone(talent), expected);
}

// The two error texts mark different stages: alreadyIn means the code found a person who can no
// longer check in, noMatch that nobody on this day's roster answers to it.
void CheckIn::resolve_data() {
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("expected"); // a person id, or the error

    const QString desk = QStringLiteral("orv-casting:checkin:p-1:");
    QTest::newRow("desk code") << desk + "a-scheduled"
                               << "a-scheduled";
    QTest::newRow("phone phoneUrl") << phoneUrl << "a-scheduled";
    QTest::newRow("second scheduled person") << desk + "a-later"
                                             << "a-later";
    // This person's status is still SCHEDULED; it is the recorded check-in time that makes them
    // count as already in.
    QTest::newRow("already waiting") << desk + "a-waiting" << alreadyIn;
    QTest::newRow("finished") << desk + "a-done" << alreadyIn;
    QTest::newRow("off the roster") << desk + "a-absent" << noMatch;
    QTest::newRow("phoneUrl of someone off the roster")
        << "https://app.orvanel.example/portal/audition-checkin/ffffffffffffffffffffffff" << noMatch;
    QTest::newRow("other production") << "orv-casting:checkin:p-2:a-scheduled" << noMatch;
    // Codes are compared exactly: neither the case here nor the trailing space in the next row is
    // normalised before matching.
    QTest::newRow("upper case") << (desk + "a-scheduled").toUpper() << noMatch;
    QTest::newRow("trailing space") << desk + "a-scheduled " << noMatch;
    QTest::newRow("empty") << "" << noMatch;
    // Length is judged before content. 512 characters are still looked up and give noMatch, while
    // 513 are not considered a code at all.
    QTest::newRow("512 characters") << QString(512, u'x') << noMatch;
    QTest::newRow("513 characters") << QString(513, u'x') << notACode;
    // 512 user-perceived characters, 1024 UTF-16 units.
    QTest::newRow("512 accented characters") << QStringLiteral("e\u0301").repeated(512) << noMatch;
    // A limit on QString::size() would already refuse the row above, whose 1024 units exceed 512.
    // The pair pins the count to characters as a reader sees them, so 513 of them is one too many.
    QTest::newRow("513 accented characters") << QStringLiteral("e\u0301").repeated(513) << notACode;
}

void CheckIn::resolve() {
    QFETCH(QString, scanned);
    QFETCH(QString, expected);

    // first() refers into a temporary workspace, so the day has to be copied within this
    // statement. Editing the copy leaves other rows unaffected.
    SessionDay day = WorkspaceFixture::workspace().days.first();
    day.people[0] = withToken(day.people[0], token);
    // Gives the off-the-roster row a token that really exists in the day, so its noMatch comes
    // from the roster flag and not from an unknown token.
    day.people[5] = withToken(day.people[5], QStringLiteral("ffffffffffffffffffffffff"));
    day.people.append(person(QStringLiteral("a-later")));

    Person found;
    const QString result = outcome([&] { found = CheckInCode::resolve(scanned, day); });
    // On success the person's id is compared, otherwise the error text, which matches the double
    // meaning of the expected column.
    QCOMPARE(result == QLatin1String("ok") ? found.id : result, expected);
}

void CheckIn::resolveStopsAtMalformedId() {
    // An id that cannot form a desk code ends the search rather than being skipped.
    SessionDay day = WorkspaceFixture::workspace().days.first();
    // The underscore makes desk refuse this id. Prepending matters: the search must meet it before
    // a-scheduled, which would otherwise match the scanned code and end the search with success.
    day.people.prepend(person(QStringLiteral("bad_id")));
    QCOMPARE(
        outcome([&] { CheckInCode::resolve(QStringLiteral("orv-casting:checkin:p-1:a-scheduled"), day); }),
        QStringLiteral("scope"));
    // A long text is refused before any person is looked at.
    QCOMPARE(outcome([&] { CheckInCode::resolve(QString(513, u'x'), day); }), notACode);
}

// "changed" covers a session that is no longer the one opened, "expired" a clock that has run past
// the window, and "scope" a production the user may not act on.
void CheckIn::contextValidation_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unchanged") << ""
                               << "ok";
    QTest::newRow("kiosk unchanged") << "kiosk"
                                     << "ok";
    QTest::newRow("signed out") << "signed out"
                                << "changed";
    QTest::newRow("another owner") << "another owner"
                                   << "changed";
    QTest::newRow("another production shown") << "production shown"
                                              << "changed";
    QTest::newRow("another date shown") << "date shown"
                                        << "changed";
    QTest::newRow("display unlocked") << "unlock"
                                      << "changed";
    QTest::newRow("display locked") << "lock"
                                    << "changed";
    // Nothing changes after opening in this row or the kiosk elsewhere row. They are refused
    // because of the display they start with, so comparing against the opening state is not
    // enough.
    QTest::newRow("lobby") << "lobby"
                           << "changed";
    QTest::newRow("kiosk of another day") << "kiosk elsewhere"
                                          << "changed";
    QTest::newRow("preparation lost") << "unprepared"
                                      << "changed";
    QTest::newRow("day removed") << "no day"
                                 << "changed";
    QTest::newRow("window closed") << "late"
                                   << "expired";
    // The context is opened on the read-only production and stays there, so the refusal comes from
    // the missing edit right and not from a difference.
    QTest::newRow("read-only production") << "read-only"
                                          << "scope";
}

void CheckIn::contextValidation() {
    QFETCH(QString, change);
    QFETCH(QString, expected);

    Workspace opened = WorkspaceFixture::workspace();
    QString productionShown = production;
    QString dateShown = date;
    // Changes up to the construction of the context are part of what it remembers; those made
    // further down happen behind its back. "unlock" needs both: a kiosk now, and its removal
    // later.
    if (change == QLatin1String("kiosk") || change == QLatin1String("unlock"))
        opened.publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
    if (change == QLatin1String("lobby"))
        opened.publicDisplay = PublicDisplay(QStringLiteral("lobby"), production, date);
    if (change == QLatin1String("kiosk elsewhere"))
        opened.publicDisplay =
            PublicDisplay(QStringLiteral("kiosk"), production, QStringLiteral("2026-03-05"));
    if (change == QLatin1String("read-only"))
        productionShown = readOnly;
    // The constructor accepts every starting state in the table, even the read-only production and
    // the lobby display. Refusals come later, from validate.
    const CheckInContext context(opened, productionShown, dateShown);
    QCOMPARE(context.owner, owner);
    QCOMPARE(context.publicDisplay, opened.publicDisplay);

    // A copy, so that opened keeps the untouched day that the result is compared with at the end.
    std::optional<Workspace> current = opened;
    double clock = now;
    if (change == QLatin1String("signed out"))
        current.reset();
    else if (change == QLatin1String("another owner"))
        current->ownerId = QStringLiteral("owner-2");
    else if (change == QLatin1String("production shown"))
        productionShown = readOnly;
    else if (change == QLatin1String("date shown"))
        dateShown = QStringLiteral("2026-03-05");
    else if (change == QLatin1String("unlock"))
        current->publicDisplay.reset();
    else if (change == QLatin1String("lock"))
        current->publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
    else if (change == QLatin1String("unprepared"))
        current->days[0].preparedAt.reset();
    else if (change == QLatin1String("no day"))
        current->days.removeFirst();
    else if (change == QLatin1String("late"))
        clock = now + 259201;

    // The clock is fixed after the context is made, so the row's time bears on validate and not on
    // the opening.
    FixedClock fixed(clock);
    SessionDay day;
    QCOMPARE(outcome([&] { day = context.validate(current, productionShown, dateShown); }), expected);
    // After a refusal day still holds its default value, so comparing it would say nothing about
    // validate.
    if (expected == QLatin1String("ok"))
        QCOMPARE(day, opened.days.first());
}

void CheckIn::reminderCandidates() {
    RecordList<Person> people = WorkspaceFixture::workspace().days.first().people;
    people.append(person(QStringLiteral("a-later")));
    // A check-in time of a single space counts as a time: it is not trimmed, and the person gets
    // no reminder.
    Person spaces = person(QStringLiteral("a-spaces"));
    spaces.checkinTime = QStringLiteral(" ");
    people.append(spaces);
    people.append(person(QStringLiteral("a-held"), QStringLiteral("HELD")));
    // Status is matched with its case. The upper-case HELD above rules a person out, while this
    // lower-case "completed" does not.
    people.append(person(QStringLiteral("a-lower"), QStringLiteral("completed")));
    // A flag set to false must read the same as one never set, so this person stays a candidate.
    Person absent = person(QStringLiteral("a-false"));
    absent.rosterAbsent = false;
    people.append(absent);

    QStringList ids;
    for (const Person &candidate : CheckInReminder::candidates(people))
        ids.append(candidate.id);
    // The comparison fixes the order as well as the members: candidates come out in roster order.
    // a-waiting, a-spaces and a-held are missing because of a check-in time or their status.
    QCOMPARE(ids, (QStringList{"a-scheduled", "a-later", "a-lower", "a-false"}));
    QVERIFY(CheckInReminder::candidates({}).isEmpty());
    QVERIFY(CheckInReminder::hasCandidates(people));
    Person gone = absent;
    gone.rosterAbsent = true;
    // The list is not empty, yet neither person qualifies, so hasCandidates has to apply the same
    // tests as candidates and not merely look at the size.
    QVERIFY(!CheckInReminder::hasCandidates({spaces, gone}));
    QVERIFY(!CheckInReminder::hasCandidates({}));
}

// The "just queued" row meets each condition, and most refused rows break a single one, so a
// failing row points at the condition concerned.
void CheckIn::shouldConfirm_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::optional<bool>>("confirm");
    QTest::addColumn<QString>("audition");
    QTest::addColumn<double>("age");
    QTest::addColumn<bool>("expected");

    const auto yes = std::optional<bool>(true);
    QTest::newRow("just queued") << "checkIn" << yes << "a-waiting" << 0.0 << true;
    // The limit is inclusive at 120 seconds, and the next row shows 121 refused.
    QTest::newRow("120 s old") << "checkIn" << yes << "a-waiting" << 120.0 << true;
    QTest::newRow("121 s old") << "checkIn" << yes << "a-waiting" << 121.0 << false;
    // An age of -1 puts the operation one second after now. A check for "at most 120" alone would
    // accept it, so the lower bound matters too.
    QTest::newRow("from the future") << "checkIn" << yes << "a-waiting" << -1.0 << false;
    // Comparisons with NaN are false, so a test written as "refuse if older than 120" would let
    // this through; the age has to be proven in range instead.
    QTest::newRow("NaN age") << "checkIn" << yes << "a-waiting" << qQNaN() << false;
    QTest::newRow("confirmation off")
        << "checkIn" << std::optional<bool>(false) << "a-waiting" << 0.0 << false;
    // An unset flag counts as no: a confirmation is shown when it was asked for, not by default.
    QTest::newRow("confirmation absent") << "checkIn" << std::optional<bool>() << "a-waiting" << 0.0 << false;
    QTest::newRow("not a check-in") << "start" << yes << "a-waiting" << 0.0 << false;
    QTest::newRow("person still scheduled") << "checkIn" << yes << "a-scheduled" << 0.0 << false;
    QTest::newRow("person already in the room") << "checkIn" << yes << "a-room" << 0.0 << false;
    QTest::newRow("person off the roster") << "checkIn" << yes << "a-absent-waiting" << 0.0 << false;
    // This person is found on the second day added in the test, so the search must go beyond the
    // workspace's first day.
    QTest::newRow("waiting on a later day") << "checkIn" << yes << "b-waiting" << 0.0 << true;
    QTest::newRow("unknown person") << "checkIn" << yes << "a-x" << 0.0 << false;
}

void CheckIn::shouldConfirm() {
    QFETCH(QString, kind);
    QFETCH(std::optional<bool>, confirm);
    QFETCH(QString, audition);
    QFETCH(double, age);
    QFETCH(bool, expected);

    Workspace workspace = WorkspaceFixture::workspace();
    // SCHEDULED with a check-in time is what waiting looks like, so the roster flag is the sole
    // reason this person gets no confirmation.
    Person absent =
        person(QStringLiteral("a-absent-waiting"), QStringLiteral("SCHEDULED"), QStringLiteral("x"));
    absent.rosterAbsent = true;
    workspace.days[0].people.append(absent);
    workspace.days.append(SessionDay(production, QStringLiteral("2026-03-05"),
                                     {person(QStringLiteral("b-waiting"), QStringLiteral("SCHEDULED"),
                                             QStringLiteral("2026-03-05T09:00:00Z"))},
                                     std::nullopt, 1));
    // The row's age becomes a queueing time: 120 gives now - 120, and -1 gives now + 1. Since now
    // is also passed to shouldConfirm, no FixedClock is needed.
    Operation queued = operation(audition, kind, now - age);
    queued.confirmCheckIn = confirm;
    QCOMPARE(RoomAttendance::shouldConfirm(queued, workspace, now), expected);
}

void CheckIn::attendanceMerge() {
    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    // The same person on another day of the production must not be touched.
    workspace.days.append(SessionDay(production, QStringLiteral("2026-03-05"),
                                     {person(QStringLiteral("a-waiting"))}, std::nullopt, 1));
    // Copied after the extra day is added, so comparing whole workspaces also shows that the other
    // day, other people and remaining fields stayed as they were.
    Workspace expected = workspace;

    const QList<AttendanceRow> rows{
        attendanceRow("a-scheduled", "IN_PROGRESS", "2026-03-04T09:55:00Z"),
        // An empty check-in time clears the local one.
        attendanceRow("a-waiting", "SCHEDULED"),
        attendanceRow("a-room", "WITHDRAWN"),
        // Once off the roster a person stays off, whatever the service says later.
        attendanceRow("a-absent", "SCHEDULED", "2026-03-04T09:00:00Z"),
        attendanceRow("a-unknown", "CANCELLED"),
    };
    Person &scheduled = personOf(expected, "a-scheduled");
    scheduled.status = QStringLiteral("IN_PROGRESS");
    scheduled.checkinTime = QStringLiteral("2026-03-04T09:55:00Z");
    // The row repeats the status SCHEDULED, so the cleared time is the one difference to expect.
    personOf(expected, "a-waiting").checkinTime.clear();
    Person &room = personOf(expected, "a-room");
    room.status = QStringLiteral("WITHDRAWN");
    room.checkinTime.clear();
    // WITHDRAWN does more than set the status: it also takes the person off the roster.
    room.rosterAbsent = true;
    Person &absent = personOf(expected, "a-absent");
    // The time of a person off the roster is still updated, while rosterAbsent is left set.
    // a-unknown has no entry among these expectations because a row for an unknown id adds nobody.
    absent.checkinTime = QStringLiteral("2026-03-04T09:00:00Z");

    workspace.applyAttendance(production, date, rows);
    QCOMPARE(workspace, expected);

    // An empty reply changes nothing, so a person missing from the rows is not taken to have left
    // the roster.
    workspace.applyAttendance(production, date, {});
    QCOMPARE(workspace, expected);

    // Rows of one audition apply in order: the last one stands, and one that puts a person back where they
    // stood leaves nothing to change.
    const Workspace::AttendanceMerge back = workspace.mergeAttendance(
        production, date,
        {attendanceRow("a-scheduled", "COMPLETED"), attendanceRow("a-waiting", "NO_SHOW"),
         attendanceRow("a-scheduled", "IN_PROGRESS", "2026-03-04T09:55:00Z"),
         attendanceRow("a-waiting", "IN_PROGRESS", "2026-03-04T10:00:00Z")});
    // a-scheduled already stands at IN_PROGRESS with 09:55; it goes to COMPLETED and back, so it
    // drops out. a-waiting goes through NO_SHOW to IN_PROGRESS with 10:00, which differs from its
    // SCHEDULED without a time, and yields one entry for its two rows.
    QCOMPARE(back.people.size(), 1);
    QCOMPARE(back.people.first().second.id, "a-waiting");
    QCOMPARE(back.people.first().second.status, "IN_PROGRESS");
    QCOMPARE(back.people.first().second.checkinTime, "2026-03-04T10:00:00Z");
    workspace.applyAttendance(back);
    QCOMPARE(personOf(workspace, "a-waiting").status, "IN_PROGRESS");
}

// A local action freezes a person while it is pending, sending or needs attention, provided it is
// an attendance action by the workspace's owner for that very person. Once accepted, it no longer
// holds back the service's word.
void CheckIn::attendanceWaitsForLocalActions_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Delivery>("state");
    QTest::addColumn<QString>("ownerId");
    QTest::addColumn<QString>("audition");
    QTest::addColumn<bool>("frozen");

    QTest::newRow("pending check-in") << "checkIn" << Delivery::pending << owner << "a-scheduled" << true;
    QTest::newRow("sending start") << "start" << Delivery::sending << owner << "a-scheduled" << true;
    QTest::newRow("check-in needing attention")
        << "checkIn" << Delivery::attention << owner << "a-scheduled" << true;
    QTest::newRow("accepted check-in") << "checkIn" << Delivery::accepted << owner << "a-scheduled" << false;
    QTest::newRow("feedback") << "feedback" << Delivery::pending << owner << "a-scheduled" << false;
    QTest::newRow("another person") << "checkIn" << Delivery::pending << owner << "a-waiting" << false;
    QTest::newRow("another owner") << "checkIn" << Delivery::pending << "owner-2"
                                   << "a-scheduled" << false;
}

void CheckIn::attendanceWaitsForLocalActions() {
    QFETCH(QString, kind);
    QFETCH(Delivery, state);
    QFETCH(QString, ownerId);
    QFETCH(QString, audition);
    QFETCH(bool, frozen);

    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    Operation local = operation(audition, kind, now, state);
    local.ownerId = ownerId;
    workspace.operations.append(local);
    // A copy and not a reference, because the merge may alter the person in place and the old
    // status is needed afterwards.
    const Person before = personOf(workspace, "a-scheduled");

    workspace.applyAttendance(production, date,
                              {attendanceRow("a-scheduled", "WITHDRAWN", "", "2026-03-04T09:00Z")});
    const Person &after = personOf(workspace, "a-scheduled");
    // Leaving the roster applies even while a local action waits.
    QCOMPARE(after.rosterAbsent, std::optional<bool>(true));
    // When frozen, status and checkout time both keep their local values, so the row is not half
    // applied. Otherwise both come from the row, the time character for character, without seconds
    // being added.
    QCOMPARE(after.status, frozen ? before.status : QStringLiteral("WITHDRAWN"));
    QCOMPARE(after.checkoutTime, frozen ? QString() : QStringLiteral("2026-03-04T09:00Z"));
}

void CheckIn::attendanceRefusals() {
    Workspace workspace = WorkspaceFixture::workspace();
    const Workspace before = workspace;
    const QList<AttendanceRow> rows{attendanceRow("r-1", "IN_PROGRESS")};
    {
        // The clock is confined to this block so that the next one can set a later time of its
        // own.
        FixedClock fixed;
        QCOMPARE(outcome([&] { workspace.applyAttendance(production, "2026-03-05", rows); }), "scope");
        QCOMPARE(outcome([&] { workspace.applyAttendance("p-x", date, rows); }), "scope");
    }
    {
        FixedClock late(now + 259201);
        // The same production, date and rows are accepted at the end of this slot, so the later
        // clock alone causes this refusal.
        QCOMPARE(outcome([&] { workspace.applyAttendance(readOnly, date, rows); }), "expired");
    }
    // A refused merge must leave no trace, not even for rows it could have applied.
    QCOMPARE(workspace, before);

    // Reading attendance needs no edit right.
    FixedClock fixed;
    workspace.applyAttendance(readOnly, date, rows);
    // days[1] is the day of the read-only production, for which CheckInContext refuses to act with
    // "scope".
    QCOMPARE(workspace.days[1].people[0].status, QStringLiteral("IN_PROGRESS"));
}

// Kept places tolerate a small edit but not a reordering, a repeated id, a removal or edits to
// most people. In those cases they have to be made again.
void CheckIn::attendanceKeepsPlaces_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fits");

    QTest::newRow("none") << "none" << true;
    QTest::newRow("one person edited") << "edit" << true;
    QTest::newRow("most people edited") << "editMost" << false;
    QTest::newRow("two people swapped") << "swap" << false;
    QTest::newRow("a second row of one id") << "duplicate" << false;
    QTest::newRow("one person gone") << "remove" << false;
}

// Places kept from an earlier merge give what places made afresh give, whatever became of the roster since.
void CheckIn::attendanceKeepsPlaces() {
    QFETCH(QString, change);
    QFETCH(bool, fits);

    FixedClock fixed;
    Workspace workspace = WorkspaceFixture::workspace();
    // In the roster's order, as the service lists the day, but for the last two.
    const QList<AttendanceRow> rows{
        attendanceRow("a-scheduled", "IN_PROGRESS", "2026-03-04T09:55:00Z"),
        attendanceRow("a-waiting", "NO_SHOW"),
        attendanceRow("a-room", "COMPLETED", "2026-03-04T09:00:00Z", "2026-03-04T09:30:00Z"),
        attendanceRow("a-noshow", "SCHEDULED", "2026-03-04T09:40:00Z"),
        attendanceRow("a-done", "CANCELLED"),
        attendanceRow("a-unknown", "SCHEDULED", "2026-03-04T09:40:00Z"),
    };
    RecordList<Person> &people = workspace.days[0].people;
    // The person edited below shows what the service reports at first: places kept from then know them as
    // needing no change.
    if (change == "edit") {
        people[1].status = QStringLiteral("NO_SHOW");
        people[1].checkinTime.clear();
    }
    // Passed in empty, this is filled by the first merge and handed back to the second, which may
    // keep it or replace it.
    std::shared_ptr<const RosterPlaces> places;
    workspace.mergeAttendance(production, date, rows, places);
    QVERIFY(places);
    // This second owner keeps the first places alive should places be replaced, so the later
    // pointer comparison cannot be fooled by a new object at a reused address.
    const std::shared_ptr<const RosterPlaces> first = places;

    if (change == "edit") {
        // The row for a-waiting says NO_SHOW, which now differs again. A merge trusting the
        // earlier "no change" would miss this person and disagree with the fresh one.
        people[1].status = QStringLiteral("IN_PROGRESS");
    } else if (change == "editMost") {
        for (qsizetype at = 0; at < people.size(); ++at)
            people[at].checkinTime = QStringLiteral("2026-03-04T09:40:00Z");
    } else if (change == "swap") {
        // Copied first, because the next line overwrites place 0.
        const Person moved = people.at(0);
        people.replace(0, people.at(1));
        people.replace(1, moved);
    } else if (change == "duplicate") {
        // The later copy stands where the reply's row of that id is expected; the first one is the one
        // merged.
        Person copy = people.at(1);
        copy.status = QStringLiteral("COMPLETED");
        // The copy takes over place 2, so a-waiting now stands at places 1 and 2 and the person
        // who stood there is gone.
        people.replace(2, copy);
    } else if (change == "remove") {
        people.removeAt(0);
    }
    // Asked before the second merge, while first still describes the roster as it was before the
    // edit.
    QCOMPARE(first->fits(people), fits);

    const Workspace::AttendanceMerge kept = workspace.mergeAttendance(production, date, rows, places);
    // Fitting places must be reused as the same object, and others replaced by a new one; an equal
    // but rebuilt object would fail this check.
    QCOMPARE(places == first, fits);
    // Without the places argument they are worked out from the current roster, which makes this
    // result the yardstick. The earlier merges wrote nothing, so both start from the same people.
    const Workspace::AttendanceMerge fresh = workspace.mergeAttendance(production, date, rows);
    QCOMPARE(kept.day, fresh.day);
    QCOMPARE(kept.people, fresh.people);
    // Guards against two empty results agreeing without proving anything.
    QVERIFY(!fresh.people.isEmpty());
    if (change == "duplicate") {
        // Although place 2, given as the expected one, holds the same id, the answer is the first
        // copy at place 1.
        QCOMPARE(places->placeOf(u"a-waiting", 2), 1);
        QList<qsizetype> moved;
        for (const auto &[place, person] : fresh.people)
            moved.append(place);
        QVERIFY(moved.contains(1) && !moved.contains(2));
    }
    // The expected place is merely a hint: for an id not on the roster the answer is -1, whatever
    // stands at place 5.
    QCOMPARE(places->placeOf(u"a-unknown", 5), -1);
}

void CheckIn::readerContext_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected"); // a person id, or empty for none

    // The person shown is off the roster, so a reader may still open someone who can no longer
    // check in.
    QTest::newRow("unchanged") << ""
                               << "a-absent";
    QTest::newRow("signed out") << "signed out"
                                << "";
    QTest::newRow("another owner") << "another owner"
                                   << "";
    QTest::newRow("kiosk locked") << "kiosk"
                                  << "";
    QTest::newRow("lobby locked") << "lobby"
                                  << "";
    QTest::newRow("window closed") << "late"
                                   << "";
    QTest::newRow("revoked") << "revoked"
                             << "";
    QTest::newRow("another person") << "person"
                                    << "";
    QTest::newRow("no person") << "no person"
                               << "";
    QTest::newRow("another date") << "date"
                                  << "";
    QTest::newRow("person left the day") << "removed"
                                         << "";
    // Reading needs no edit right, so the person is found here, whereas the same production is
    // refused when checking in.
    QTest::newRow("read-only production") << "read-only"
                                          << "r-1";
}

void CheckIn::readerContext() {
    QFETCH(QString, change);
    QFETCH(QString, expected);

    ReaderContext context{owner, production, date, QStringLiteral("a-absent")};
    std::optional<Workspace> workspace = WorkspaceFixture::workspace();
    QString productionShown = production;
    QString dateShown = date;
    // Starts out equal to the context's own person, so a row changes just the side it is about.
    std::optional<QString> personShown = context.person;
    double clock = now;
    if (change == QLatin1String("signed out"))
        workspace.reset();
    else if (change == QLatin1String("another owner"))
        workspace->ownerId = QStringLiteral("owner-2");
    else if (change == QLatin1String("kiosk") || change == QLatin1String("lobby"))
        workspace->publicDisplay = PublicDisplay(change, production, date);
    else if (change == QLatin1String("late"))
        clock = now + 259201;
    else if (change == QLatin1String("revoked"))
        workspace->accessRevoked = true;
    else if (change == QLatin1String("person"))
        personShown = QStringLiteral("a-waiting");
    else if (change == QLatin1String("no person"))
        personShown.reset();
    else if (change == QLatin1String("date"))
        dateShown = QStringLiteral("2026-03-05");
    else if (change == QLatin1String("removed"))
        workspace->days[0].people.removeLast();
    else if (change == QLatin1String("read-only")) {
        // The whole context is replaced, and personShown has to be taken from it again because it
        // was copied from the old one.
        context = ReaderContext{owner, readOnly, date, QStringLiteral("r-1")};
        productionShown = readOnly;
        personShown = context.person;
    }

    FixedClock fixed(clock);
    // Unlike validate, resolve reports no reason: an empty optional stands for whatever went
    // wrong, and the next line turns it into the empty id of the table.
    const std::optional<Person> shown = context.resolve(workspace, productionShown, dateShown, personShown);
    QCOMPARE(shown ? shown->id : QString(), expected);

    // Unlocking the display brings the person back.
    if (change == QLatin1String("kiosk")) {
        // The same context object is asked again, so an empty answer while locked must not have
        // spoilt it.
        workspace->publicDisplay.reset();
        QVERIFY(context.resolve(workspace, productionShown, dateShown, personShown));
    }
}

// Creates a core application without a GUI, so the tests run without a display. The moc include
// below is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(CheckIn)
#include "tst_checkin.moc"
