/*
 * Checks how Workspace::mergePreparedDay takes a day prepared by the service into the workspace
 * held on the device. The tests start from the fixture's workspace, whose first day has the same
 * production and date as the days built by preparedDay, arrange its operations, takes, evaluations
 * or documents, then merge. They examine the resulting days and people, and the returned ids of
 * documents that no day uses any more. The last tests cover refused merges, which must leave the
 * workspace unchanged, and a merge for a read-only production.
 */
#include "TestSteps.h"
#include "WorkspaceFixture.h"

#include <QTest>

using namespace WorkspaceFixture;

namespace {

// Uses the fixture's production and date, so merging the result replaces an existing day instead
// of adding one. The expected count follows the list: two people give 2.
SessionDay preparedDay(const RecordList<Person> &people) {
    return SessionDay(production, date, people, now, int(people.size()));
}

SavedDocument document(const QString &id) {
    return SavedDocument(id, QStringLiteral("Sides"), id + QStringLiteral(".pdf"));
}

// The result points into the workspace's own list, and a merge rebuilds that day. Copy the person
// before merging, and call this again afterwards. Null means that either the day or the person is
// missing.
const Person *find(const Workspace &workspace, const QString &id) {
    const SessionDay *day = workspace.findDay(production, date);
    if (!day)
        return nullptr;
    for (const Person &person : day->people) {
        if (person.id == id)
            return &person;
    }
    return nullptr;
}

} // namespace

// QtTest runs the private slots as test functions. Each builds its own workspace, so they don't
// depend on running order.
class MergeTest : public QObject {
    Q_OBJECT

private slots:
    void newDayIsAddedAsPrepared() {
        FixedClock clock;
        Workspace w = workspace();
        Person flagged = person(QStringLiteral("n-1"));
        flagged.rosterAbsent = false;
        const SessionDay fresh(production, QStringLiteral("2026-03-05"),
                               {flagged, person(QStringLiteral("n-2"))}, now, 2);
        QVERIFY(w.mergePreparedDay(fresh).isEmpty());
        QCOMPARE(w.days.size(), 3);
        SessionDay expected = fresh;
        // The incoming flag was false, yet the stored one must be unset: a merge clears it for
        // people on the roster instead of copying it.
        expected.people[0].rosterAbsent.reset();
        QCOMPARE(w.days.last(), expected);
    }

    void mergedDayMovesToTheEndAndOtherDaysKeepTheirOrder() {
        FixedClock clock;
        Workspace w = workspace();
        const SessionDay other = w.days.at(1);
        // The merged day was at index 0. It is taken out and appended, so the count stays 2 and
        // the former index 1 becomes the first.
        w.mergePreparedDay(preparedDay({person(QStringLiteral("a-scheduled"))}));
        QCOMPARE(w.days.size(), 2);
        QCOMPARE(w.days.first(), other);
        QCOMPARE(w.days.last().id(), production + u':' + date);
        QCOMPARE(w.days.last().expectedCount, 1);
    }

    void waitingAttendanceKeepsItsLocalEffect() {
        FixedClock clock;
        Workspace w = workspace();
        // Checked in on this device; the service's roster does not show it yet.
        w.operations = {operation(QStringLiteral("a-waiting"), QStringLiteral("checkIn"), now - 30)};
        const Person local = *find(w, QStringLiteral("a-waiting"));
        Person fromService = person(QStringLiteral("a-waiting"));
        fromService.bio = QStringLiteral("New biography");
        w.mergePreparedDay(preparedDay({fromService}));
        const Person *merged = find(w, QStringLiteral("a-waiting"));
        QVERIFY(merged);
        QCOMPARE(merged->checkinTime, local.checkinTime);
        QCOMPARE(merged->status, local.status);
        QCOMPARE(merged->bio, QStringLiteral("New biography"));

        // A finish still waiting for the service keeps the local check-out time too.
        Workspace finished = workspace();
        finished.operations = {
            operation(QStringLiteral("a-done"), QStringLiteral("done"), now - 30, Delivery::attention)};
        const Person done = *find(finished, QStringLiteral("a-done"));
        finished.mergePreparedDay(preparedDay({person(QStringLiteral("a-done"))}));
        // Compares the whole person, so any field lost in the merge fails here.
        // Delivery::attention counts as still open, just like the default state above.
        QCOMPARE(*find(finished, QStringLiteral("a-done")), done);

        // Once accepted, the service's values win.
        w.operations.first().state = Delivery::accepted;
        // This second merge differs from the first only in the operation's state, so the cleared
        // check-in time comes from the acceptance alone.
        w.mergePreparedDay(preparedDay({fromService}));
        QCOMPARE(FOUND(find(w, QStringLiteral("a-waiting")))->checkinTime, QString());
    }

    void onlyAttendanceKeepsLocalAttendance() {
        FixedClock clock;
        Workspace w = workspace();
        // The operation is open and belongs to the right person, but feedback is not attendance,
        // so the service's empty check-in time replaces the local one.
        w.operations = {operation(QStringLiteral("a-waiting"), QStringLiteral("feedback"), now - 30)};
        w.mergePreparedDay(preparedDay({person(QStringLiteral("a-waiting"))}));
        QCOMPARE(FOUND(find(w, QStringLiteral("a-waiting")))->checkinTime, QString());
    }

    void peopleWhoLeftTheRoster() {
        FixedClock clock;
        Workspace w = workspace();
        SessionDay &day = w.days[0];
        // Gives everyone a token, so that its removal from a person who is kept shows up below.
        for (qsizetype at = 0; at < day.people.size(); ++at)
            day.people[at].checkinToken = QStringLiteral("token-") + day.people.at(at).id;
        // a-scheduled has an open feedback, a-room a take, a-done an evaluation, a-noshow an open operation
        // of another owner, a-waiting an open operation, a take and an evaluation of another production,
        // a-absent only an accepted operation: only the first three stay.
        w.takes = {Take(QStringLiteral("t1"), production, QStringLiteral("a-room"), {}, {}, 1, 1, {}, {}),
                   Take(QStringLiteral("t2"), readOnly, QStringLiteral("a-waiting"), {}, {}, 1, 1, {}, {})};
        w.evaluations = {
            Evaluation(QStringLiteral("e1"), production, QStringLiteral("a-done"), 3, {}, {}, {}),
            Evaluation(QStringLiteral("e2"), readOnly, QStringLiteral("a-waiting"), 4, {}, {}, {})};
        Operation foreign = operation(QStringLiteral("a-noshow"), QStringLiteral("checkIn"), now);
        foreign.ownerId = QStringLiteral("someone-else");
        Operation elsewhere = operation(QStringLiteral("a-waiting"), QStringLiteral("feedback"), now);
        elsewhere.productionId = readOnly;
        w.operations = {
            foreign, elsewhere,
            operation(QStringLiteral("a-scheduled"), QStringLiteral("feedback"), now, Delivery::attention),
            operation(QStringLiteral("a-absent"), QStringLiteral("checkIn"), now, Delivery::accepted)};
        const Person room = *find(w, QStringLiteral("a-room"));

        w.mergePreparedDay(preparedDay({person(QStringLiteral("n-1"))}));
        // The day has moved to the end of the list, so it is looked up again; the earlier
        // reference to index 0 no longer stands for it.
        const SessionDay *merged = w.findDay(production, date);
        QStringList ids;
        for (const Person &person : merged->people)
            ids << person.id;
        // Prepared people come first, followed by those kept although the roster dropped them.
        QCOMPARE(ids, (QStringList{"n-1", "a-scheduled", "a-room", "a-done"}));
        Person expected = room;
        expected.rosterAbsent = true;
        expected.checkinToken.reset();
        // Being kept changes just two fields: the absent flag is set and the check-in token is
        // removed.
        QCOMPARE(merged->people.at(2), expected);
        // Four people are listed, but the count stays at the prepared 1, as kept people are not
        // expected.
        QCOMPARE(merged->expectedCount, 1);
        QVERIFY(!merged->people.first().rosterAbsent.has_value());
    }

    void unreferencedDocumentsAreReturned() {
        FixedClock clock;
        Workspace w = workspace();
        SessionDay &day = w.days[0];
        day.people[0].documents = QList<SavedDocument>{document("D1"), document("D2")};
        day.people[1].documents = QList<SavedDocument>{document("D3")};
        day.people[2].documents = QList<SavedDocument>{document("D4")}; // a-room, kept absent by its take
        w.takes = {Take(QStringLiteral("t1"), production, QStringLiteral("a-room"), {}, {}, 1, 1, {}, {})};
        // D5 is still used on another day.
        day.people[3].documents = QList<SavedDocument>{document("D5")};
        w.days[1].people[0].documents = QList<SavedDocument>{document("D5")};

        Person again = person(QStringLiteral("a-scheduled"));
        again.documents = QList<SavedDocument>{document("N1")};
        const QStringList removed =
            w.mergePreparedDay(preparedDay({again, person(QStringLiteral("a-waiting")), person("a-done")}));
        // D1 and D2 gave way to N1, and D3 is gone from the merged day. D4 stays with its kept
        // owner and D5 is used on the other day, so neither may be reported.
        QCOMPARE(removed, (QStringList{"D1", "D2", "D3"}));
    }

    // QtTest pairs this with refusals() by the _data suffix and runs that test once per row.
    void refusals_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("lobby board running") << "lobby";
        QTest::newRow("kiosk running") << "kiosk";
        QTest::newRow("one id twice") << "duplicate";
        QTest::newRow("revoked") << "revoked";
        QTest::newRow("production not granted") << "foreign";
    }

    void refusals() {
        QFETCH(QString, situation);
        FixedClock clock;
        Workspace w = workspace();
        SessionDay prepared = preparedDay({person(QStringLiteral("n-1")), person(QStringLiteral("n-2"))});
        // Holds for the lobby, kiosk and duplicate rows; the other two replace it.
        QString expected = QStringLiteral("Unlock the staff workspace and refresh a valid session.");
        if (situation == QLatin1String("lobby") || situation == QLatin1String("kiosk")) {
            // The row's text is passed on as the display's own value, so these two strings can't
            // be renamed freely.
            w.publicDisplay = PublicDisplay(situation, production, date);
        } else if (situation == QLatin1String("duplicate")) {
            prepared.people[1].id = prepared.people[0].id;
        } else if (situation == QLatin1String("revoked")) {
            w.accessRevoked = true;
            expected = QStringLiteral("expired");
        } else {
            // Any row not named above lands here, so a new situation needs its own branch.
            prepared.productionId = QStringLiteral("p-unknown");
            expected = QStringLiteral("scope");
        }
        // Copied after the situation is set up, so the comparison shows only what the refused
        // merge itself might have changed.
        const Workspace before = w;
        QCOMPARE(outcome([&] { w.mergePreparedDay(prepared); }), expected);
        QCOMPARE(w, before);
    }

    void readOnlyProductionsCanBePrepared() {
        FixedClock clock;
        Workspace w = workspace();
        const SessionDay prepared(readOnly, date, {person(QStringLiteral("r-2"))}, now, 1);
        QCOMPARE(outcome([&] { w.mergePreparedDay(prepared); }), QStringLiteral("ok"));
        QCOMPARE(w.days.last().people.first().id, QStringLiteral("r-2"));
    }
};

// Runs without a GUI application. The moc include is needed because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(MergeTest)
#include "tst_merge.moc"
