/*
 * Drives a DudidirStore through its C++ calls and its QML face and checks what it derives,
 * signals, saves, refuses and reports. The tests that need a store build their own StoreHarness,
 * which supplies the vault, the secrets and the recorded service and camera calls. The usual path
 * is to save a workspace into the harness, start the store over it, act, then compare the store in
 * memory with the file read back. What a start makes of the saved file depends on what was written
 * before it, so clock, saved workspace, secrets and faults are set up first.
 */
#include "AlertText.h"
#include "Clock.h"
#include "DudidirError.h"
#include "DurableSteps.h"
#include "FileError.h"
#include "FileSizeLimit.h"
#include "JsonError.h"
#include "NetworkError.h"
#include "StoreHarness.h"
#include "Text.h"
#include "UnconfirmedSave.h"
#include "WorkspaceFixture.h"
#include "shell/AccessLoop.h"
#include "store/PeopleSearch.h"
#include "store/Screen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// QTest moves the cells of a data row through the meta-type system, and alertTexts has a column of
// this type that it reads back with QFETCH.
Q_DECLARE_METATYPE(std::exception_ptr)

using WorkspaceFixture::FixedClock;

namespace {

// The one sentence shown for a refused start, whether the access window has run out, the clock
// went back or the workspace was revoked. The tests compare the whole text, so a change of wording
// in the store has to be made here too.
const QString expiredText = QStringLiteral(
    "Connect and sign in again to unlock this workspace. Your saved work is still on this device.");

// Reduces a list of records to its ids in list order, so that one comparison checks both which
// records came out and their order, and a failure prints readable names.
template <class List> QStringList ids(const List &records) {
    QStringList found;
    for (const auto &record : records)
        found.append(record.id);
    return found;
}

// The fixture's workspace, plus: a day of a production the account no longer sees, two takes of the
// editable production on different dates and one of the lost production, and operations in every state.
Workspace richWorkspace() {
    Workspace workspace = WorkspaceFixture::workspace();
    // No production called p-gone is in the workspace's list, so this day, the take t-gone and one
    // operation below stand for saved work whose production is gone. The derived values are
    // expected to leave them out, apart from the pending count.
    workspace.days.append(SessionDay(QStringLiteral("p-gone"), WorkspaceFixture::date,
                                     {WorkspaceFixture::person(QStringLiteral("g-1"))}, std::nullopt, 1));
    // Joins days[0], the day at the fixture's date, as its seventh person. The accented capitals
    // and the role of two words serve the search rows: "zoË ám" crosses from first to last name,
    // and "cHORUS" matches the role alone.
    Person singer = WorkspaceFixture::person(QStringLiteral("a-singer"));
    singer.firstName = QStringLiteral("Zoë");
    singer.lastName = QStringLiteral("Ámsel");
    singer.role = QStringLiteral("Chorus Singer");
    workspace.days[0].people.append(singer);
    workspace.days.append(SessionDay(WorkspaceFixture::production, QStringLiteral("2026-03-05"),
                                     {WorkspaceFixture::person(QStringLiteral("b-1"))}, std::nullopt, 1));
    const auto take = [](const QString &id, const QString &production) {
        return Take(id, production, QStringLiteral("a-room"), QStringLiteral("First a-room Last"),
                    QStringLiteral("Role"), 1, 10, id + QStringLiteral(".mov"), id);
    };
    // The order matters to later tests: index 0 is t-1, index 1 is t-gone and index 2 is t-2. The
    // take of the lost production sits in the middle, so a filter by production has to skip over
    // it and not merely cut the end off.
    workspace.takes = {take(QStringLiteral("t-1"), WorkspaceFixture::production),
                       take(QStringLiteral("t-gone"), QStringLiteral("p-gone")),
                       take(QStringLiteral("t-2"), WorkspaceFixture::production)};
    Operation lost = WorkspaceFixture::operation(QStringLiteral("g-1"), QStringLiteral("checkIn"), 1);
    lost.productionId = QStringLiteral("p-gone");
    // Five operations, with the one of the lost production at index 2. A list that leaves it out
    // moves the later ones up by one, which operationsAndPendingCount uses to see that the order
    // is kept.
    workspace.operations = {
        WorkspaceFixture::operation(QStringLiteral("a-waiting"), QStringLiteral("checkIn"), 1,
                                    Delivery::pending),
        WorkspaceFixture::operation(QStringLiteral("a-room"), QStringLiteral("start"), 2, Delivery::accepted),
        lost,
        WorkspaceFixture::operation(QStringLiteral("a-done"), QStringLiteral("done"), 3, Delivery::attention),
        WorkspaceFixture::operation(QStringLiteral("a-done"), QStringLiteral("take"), 4, Delivery::sending),
    };
    return workspace;
}

// Writes a file of known content, replacing what was there. It is used both to leave plain files
// behind and to overwrite the sealed workspace with bytes that cannot be opened. The file is
// closed when the function ends, so a store started afterwards finds the content complete.
void touch(const QString &path, const QByteArray &content = "plain") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// QTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. A test with rows runs from its beginning for
// each row, so a harness built inside it is fresh every time and no row depends on the one before.
class TstAppStore : public QObject {
    Q_OBJECT

private slots:
    // The clock is fixed before the store starts because the default date is today's key. With the
    // real clock the comparison with the fixture's day would hold on a single date only.
    void aNewStoreHasItsDefaults() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.start();
        QVERIFY(!store.workspace());
        QCOMPARE(store.screen(), Screen::today);
        QCOMPARE(store.productionId(), QString());
        QCOMPARE(store.date(), Workspace::dateKey(WorkspaceFixture::now));
        QCOMPARE(store.selectedPersonId(), std::nullopt);
        QCOMPARE(store.selectedTakeId(), std::nullopt);
        QVERIFY(store.comparison().isEmpty());
        QVERIFY(!store.busy() && !store.syncing() && !store.pauseSync() && !store.passkeyWaiting());
        QVERIFY(!store.showUpdates() && !store.isRecording() && !store.passkeyCancelled());
        QCOMPARE(store.notice(), QString());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.challenge(), std::nullopt);
        QCOMPARE(store.browserMethod(), std::nullopt);
        QCOMPARE(store.signInStatus(), std::nullopt);
        QVERIFY(store.includeRecordingSlates());
        QCOMPARE(store.roomConnection(), QStringLiteral("Saved session"));
        QVERIFY(!store.vault());
        QVERIFY(store.playbackFiles().isEmpty());
        QVERIFY(!store.readerWindow());
        // Nothing asked the service or the camera.
        QVERIFY(harness.service.requests().isEmpty());
        QVERIFY(harness.camera->calls.isEmpty());
    }

    // A page of -1 marks a text that is no title, and its icon cell is then unused. The last three
    // rows pin the lookup to exact titles: neither the case name "roster" nor "session room" in
    // small letters finds the page that "Session room" finds.
    void screens_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("icon");
        QTest::newRow("today") << "Today" << int(Screen::today) << "square.grid.2x2";
        QTest::newRow("roster") << "Session room" << int(Screen::roster) << "person.3";
        QTest::newRow("uploads") << "Sync & storage" << int(Screen::uploads) << "arrow.triangle.2.circlepath";
        QTest::newRow("profile") << "My profile" << int(Screen::profile) << "person.crop.circle";
        QTest::newRow("kiosk (last)") << "Self check-in" << int(Screen::kiosk) << "hand.tap";
        QTest::newRow("a case name is no title") << "roster" << -1 << "";
        QTest::newRow("titles match exactly") << "session room" << -1 << "";
        QTest::newRow("empty") << "" << -1 << "";
    }

    void screens() {
        QFETCH(QString, title);
        QFETCH(int, page);
        QFETCH(QString, icon);
        QCOMPARE(Screen::page(title), page);
        QCOMPARE(Screen::fromRawValue(title).has_value(), page >= 0);
        // Without a page there is no title or icon to look up, and -1 must not be cast to a Page.
        if (page < 0)
            return;
        QCOMPARE(Screen::title(Screen::Page(page)), title);
        QCOMPARE(Screen::icon(Screen::Page(page)), icon);
    }

    // Titles serve as keys in Screen::page, so two screens with the same title could not be told
    // apart. Collecting them in a set shows this: a duplicate would leave fewer than 17 entries.
    void everyScreenHasItsOwnTitle() {
        QCOMPARE(Screen::allCases().size(), 17);
        QSet<QString> titles;
        for (int i = 0; i < Screen::allCases().size(); ++i) {
            // The position in allCases has to equal the enum's value, so that a page number and an
            // index into the list mean the same screen. A screen added in one place and not in the
            // other, or in another order, fails here.
            QCOMPARE(int(Screen::allCases().at(i)), i);
            titles.insert(Screen::title(Screen::allCases().at(i)));
            QVERIFY(!Screen::icon(Screen::allCases().at(i)).isEmpty());
        }
        QCOMPARE(titles.size(), 17);
    }

    // The first six columns are the inputs set on the store, the rest what it must derive from
    // them. An empty personId or takeId means that nothing is selected, and "-" in an expected
    // column means that the store returns no value.
    void derivedValues_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("production");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("personId");
        QTest::addColumn<QString>("takeId");
        // Expected: production id or "-", people, filtered people, person or "-", takes, selected take or
        // "-".
        QTest::addColumn<QString>("expectedProduction");
        QTest::addColumn<QStringList>("people");
        QTest::addColumn<QStringList>("filtered");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("takes");
        QTest::addColumn<QString>("take");

        const QString p = WorkspaceFixture::production;
        const QString d = WorkspaceFixture::date;
        const QStringList day{"a-scheduled", "a-waiting", "a-room",  "a-done",
                              "a-noshow",    "a-absent",  "a-singer"};
        QTest::newRow("no workspace") << false << p << d << ""
                                      << "a-room"
                                      << "t-1"
                                      << "-" << QStringList() << QStringList() << "-" << QStringList() << "-";
        QTest::newRow("the day, absent people included")
            << true << p << d << ""
            << "a-room"
            << "t-1" << p << day << day << "a-room" << QStringList{"t-1", "t-2"} << "t-1";
        // The query is compared as it stands, and the space between first and last name is part of
        // the text searched, so one space matches all seven people.
        QTest::newRow("a query of one space keeps everyone")
            << true << p << d << " "
            << ""
            << "" << p << day << day << "-" << QStringList{"t-1", "t-2"} << "-";
        QTest::newRow("the role alone matches, without case")
            << true << p << d << "cHORUS"
            << ""
            << "" << p << day << QStringList{"a-singer"} << "-" << QStringList{"t-1", "t-2"} << "-";
        // The text searched joins first and last name with a space: "zoË ám" is found in "Zoë
        // Ámsel" once both are folded to the same case. The accents have to be in the query, since
        // only case is evened out.
        QTest::newRow("across first and last name, accents folded by case only")
            << true << p << d << "zoË ám"
            << ""
            << "" << p << day << QStringList{"a-singer"} << "-" << QStringList{"t-1", "t-2"} << "-";
        // The role is "Chorus Singer" with nothing after it, so the trailing space finds no one.
        // Trimming the query would turn this into a match and also change the row of one space
        // above.
        QTest::newRow("the query is not trimmed")
            << true << p << d << "Singer "
            << ""
            << "" << p << day << QStringList() << "-" << QStringList{"t-1", "t-2"} << "-";
        // a-room belongs to the fixture's date, so the selection gives no person on 2026-03-05,
        // where only b-1 is. Takes depend on the production alone, so both are still listed and
        // t-2 stays selected.
        QTest::newRow("takes of every date; the person is looked for on this date only")
            << true << p << "2026-03-05"
            << ""
            << "a-room"
            << "t-2" << p << QStringList{"b-1"} << QStringList{"b-1"} << "-" << QStringList{"t-1", "t-2"}
            << "t-2";
        QTest::newRow("a date without a day")
            << true << p << "2026-01-01"
            << ""
            << ""
            << "t-1" << p << QStringList() << QStringList() << "-" << QStringList{"t-1", "t-2"} << "t-1";
        // The day, the person g-1 and the take t-gone are all in the workspace, and the inputs
        // name them exactly. They still come out empty, because every value here is reached
        // through a production that the workspace lists.
        QTest::newRow("days and takes of a production no longer listed")
            << true << "p-gone" << d << ""
            << "g-1"
            << "t-gone"
            << "-" << QStringList() << QStringList() << "-" << QStringList() << "-";
        QTest::newRow("a take of another production is not selected")
            << true << p << d << ""
            << ""
            << "t-gone" << p << day << day << "-" << QStringList{"t-1", "t-2"} << "-";
    }

    void derivedValues() {
        QFETCH(bool, open);
        QFETCH(QString, production);
        QFETCH(QString, date);
        QFETCH(QString, query);
        QFETCH(QString, personId);
        QFETCH(QString, takeId);
        QFETCH(QString, expectedProduction);
        QFETCH(QStringList, people);
        QFETCH(QStringList, filtered);
        QFETCH(QString, person);
        QFETCH(QStringList, takes);
        QFETCH(QString, take);

        StoreHarness harness;
        // The second argument false starts the store without restoring, so the workspace given
        // below is the only one it sees and the selections are not set by an opening.
        DudidirStore &store = harness.start({}, false);
        if (open)
            store.setWorkspace(richWorkspace());
        store.setProductionId(production);
        store.setDate(date);
        store.setQuery(query);
        // The setters take an optional, and an empty string would be a selection of an id that is
        // empty. The empty cells are therefore turned into no value first.
        store.setSelectedPersonId(personId.isEmpty() ? std::nullopt : std::optional(personId));
        store.setSelectedTakeId(takeId.isEmpty() ? std::nullopt : std::optional(takeId));

        QCOMPARE(store.production() ? store.production()->id : QStringLiteral("-"), expectedProduction);
        // In these rows a day is found exactly when people are expected, so the list of people
        // also tells whether there must be a day. A new row for a day without people would need a
        // column of its own.
        QCOMPARE(store.day().has_value(), !people.isEmpty());
        QCOMPARE(ids(store.people()), people);
        QCOMPARE(ids(store.filteredPeople()), filtered);
        QCOMPARE(store.person() ? store.person()->id : QStringLiteral("-"), person);
        QCOMPARE(ids(store.takes()), takes);
        QCOMPARE(store.selectedTake() ? store.selectedTake()->id : QStringLiteral("-"), take);
    }

    void searchFollowsTheRoster() {
        // The search is prepared once for a roster: a renamed person is found by the new name only, and
        // letters beyond the basic plane fold by case as well.
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        Workspace workspace = richWorkspace();
        store.setWorkspace(workspace);
        store.setProductionId(WorkspaceFixture::production);
        store.setDate(WorkspaceFixture::date);
        store.setQuery(QStringLiteral("zoË"));
        QCOMPARE(ids(store.filteredPeople()), QStringList{"a-singer"});
        // The query "zoË" stays set while the person is renamed, so the empty result that follows
        // can only come from searching the new roster. A prepared search kept from the old one
        // would still find a-singer under the former name.
        workspace.days[0].people.last().firstName = QStringLiteral("\U00010400ster");
        store.setWorkspace(workspace);
        QCOMPARE(ids(store.filteredPeople()), QStringList());
        // U+10400 is a capital whose small form is U+10428, and in a QString each takes two code
        // units. Folding unit by unit would leave the pair unmatched, so the search has to fold
        // whole code points.
        store.setQuery(QStringLiteral("\U00010428STER ám"));
        QCOMPARE(ids(store.filteredPeople()), QStringList{"a-singer"});
    }

    // Each letter typed looks among the people the text before it found; a letter taken back, or a roster
    // changed between two letters, is searched over the whole day again.
    void searchTypedLetterByLetter() {
        // The four people are chosen so that each step changes the result. "av" is in Ava, Avery
        // and Avalon but not in "Iris Vale"; "ava" drops Avery; "aval" leaves Avalon alone. Going
        // back to "ava" must bring Ava Okafor back, whom the narrower result no longer held.
        RecordList<Person> day{Person("a", "Ava", "Okafor", "Lead"), Person("b", "Avery", "Stone", "Chorus"),
                               Person("c", "Noah", "Avalon", "Lead"),
                               Person("d", "Iris", "Vale", "Understudy")};
        PeopleSearch search;
        const auto found = [&](const QString &query) { return ids(search.matching(day, query)); };
        QCOMPARE(found("av"), QStringList({"a", "b", "c"}));
        QCOMPARE(found("ava"), QStringList({"a", "c"}));
        QCOMPARE(found("aval"), QStringList({"c"}));
        QCOMPARE(found("ava"), QStringList({"a", "c"}));
        // Renamed while the text stays, and while it goes on: found by the new name.
        day[1].firstName = QStringLiteral("Ava");
        // The text is the same as in the search before and only a record has changed, so an answer
        // remembered for the text alone would miss the renamed b.
        QCOMPARE(found("ava"), QStringList({"a", "b", "c"}));
        QCOMPARE(found("ava "), QStringList({"a", "b"}));
        // Iris was not among the two people found for "ava ". Now that she is "AVA Vale" the
        // longer text "ava v" matches her only, so narrowing the former result would give nothing:
        // the changed roster has to force a search of the whole day.
        day[3].firstName = QStringLiteral("AVA");
        QCOMPARE(found("ava v"), QStringList({"d"}));
        QCOMPARE(found(""), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(found("LEAD"), QStringList({"a", "c"}));
        QCOMPARE(found("LEADS"), QStringList());
    }

    // Without a workspace both values are empty rather than an error, which is what a view sees
    // before anything is opened.
    void operationsAndPendingCount() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        QVERIFY(store.operations().isEmpty());
        QCOMPARE(store.pendingCount(), 0);
        const Workspace workspace = richWorkspace();
        store.setWorkspace(workspace);
        // The pending count covers every production, also those no longer listed; the list leaves them out.
        QCOMPARE(store.pendingCount(), 4);
        // Four of the five operations remain, with the one at index 2 left out for its production.
        // The entry at index 2 of the list is therefore the one at index 3 of the workspace.
        const RecordList<Operation> listed = store.operations();
        QCOMPARE(listed.size(), 4);
        QCOMPARE(listed.at(0).id, workspace.operations.at(0).id);
        QCOMPARE(listed.at(2).id, workspace.operations.at(3).id);
    }

    // States which derived values hang on which input. The expected names must stand in the order
    // of the list of all nine, because the test compares lists and not sets. Operations and
    // pending count span the productions, so choosing another production leaves them silent.
    void derivedValuesSignalWhenAnInputChanges_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("signalled");
        const QStringList all{"production", "day",          "people",     "filteredPeople", "person",
                              "takes",      "selectedTake", "operations", "pendingCount"};
        QTest::newRow("workspace closed") << "workspace" << all;
        QTest::newRow("production id")
            << "productionId" << QStringList{"production", "day",   "people",      "filteredPeople",
                                             "person",     "takes", "selectedTake"};
        QTest::newRow("date") << "date" << QStringList{"day", "people", "filteredPeople", "person"};
        QTest::newRow("query") << "query" << QStringList{"filteredPeople"};
        QTest::newRow("selected person") << "selectedPersonId" << QStringList{"person"};
        QTest::newRow("selected take") << "selectedTakeId" << QStringList{"selectedTake"};
        QTest::newRow("screen") << "screen" << QStringList();
    }

    // The signal follows the input and not the value. No person is selected here, so person is
    // empty before and after a change of date, and it is still expected to signal. The comparison
    // of values is checked in aNewWorkspaceSignalsWhatItChanged.
    void derivedValuesSignalWhenAnInputChanges() {
        QFETCH(QString, input);
        QFETCH(QStringList, signalled);
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        store.setWorkspace(richWorkspace());
        store.setProductionId(WorkspaceFixture::production);
        store.setDate(WorkspaceFixture::date);

        const QStringList derived{"production", "day",          "people",     "filteredPeople", "person",
                                  "takes",      "selectedTake", "operations", "pendingCount"};
        // A QSignalSpy can be neither copied nor moved, so the vector holds pointers. The spies
        // are made after the inputs are set, which keeps the signals of the setup out of the
        // counts, and spies[i] belongs to derived.at(i).
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const QString &name : derived) {
            // Looking the property up by name ties the test to the names QML uses. A name that no
            // longer exists gives an invalid property without a notify signal, which the next
            // check catches before a spy is built on it.
            const QMetaProperty property =
                store.metaObject()->property(store.metaObject()->indexOfProperty(name.toLatin1()));
            QVERIFY(property.hasNotifySignal());
            spies.push_back(std::make_unique<QSignalSpy>(&store, property.notifySignal()));
        }
        if (input == "workspace")
            store.setWorkspace(std::nullopt);
        else if (input == "productionId")
            store.setProductionId(WorkspaceFixture::readOnly);
        else if (input == "date")
            store.setDate(QStringLiteral("2026-03-05"));
        else if (input == "query")
            store.setQuery(QStringLiteral("Zo"));
        else if (input == "selectedPersonId")
            store.setSelectedPersonId(QStringLiteral("a-room"));
        else if (input == "selectedTakeId")
            store.setSelectedTakeId(QStringLiteral("t-1"));
        else
            store.setScreen(Screen::roster);

        QStringList fired;
        for (int i = 0; i < derived.size(); ++i) {
            if (spies[i]->count() > 0)
                fired.append(derived.at(i));
        }
        QCOMPARE(fired, signalled);
    }

    // Each row edits one thing and names everything that may be heard of it. An edit on another
    // date reaches days only, since the day shown is unchanged; the take t-2 reaches takes, and
    // t-1 also selectedTake because it is the one selected. The names follow the order of the
    // watched list in the test.
    void aNewWorkspaceSignalsWhatItChanged_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("signalled");
        QTest::newRow("the selected person checked in")
            << "check in"
            << QStringList{"days", "day", "people", "filteredPeople", "person", "operations", "pendingCount"};
        QTest::newRow("another person of the day")
            << "other person" << QStringList{"days", "day", "people", "filteredPeople"};
        QTest::newRow("a person of another date") << "other date" << QStringList{"days"};
        QTest::newRow("a take favoured") << "other take" << QStringList{"takes"};
        QTest::newRow("the selected take favoured")
            << "selected take" << QStringList{"takes", "selectedTake"};
        QTest::newRow("production renamed") << "production" << QStringList{"productions", "production"};
        QTest::newRow("profile") << "profile" << QStringList{"profile"};
        QTest::newRow("evaluation") << "evaluation" << QStringList{"evaluations"};
        QTest::newRow("an equal workspace") << "same" << QStringList();
    }

    // A change replaces the workspace whole; views hear only of the values that differ.
    void aNewWorkspaceSignalsWhatItChanged() {
        QFETCH(QString, edit);
        QFETCH(QStringList, signalled);
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        const Workspace before = richWorkspace();
        store.setWorkspace(before);
        store.setProductionId(WorkspaceFixture::production);
        store.setDate(WorkspaceFixture::date);
        // A person and a take are selected so that person and selectedTake hold values that can
        // differ. The rows for another person or take then show that these two stay silent when
        // the edit is elsewhere.
        store.setSelectedPersonId(QStringLiteral("a-scheduled"));
        store.setSelectedTakeId(QStringLiteral("t-1"));

        const QStringList watched{
            "profile",        "productions", "days",  "evaluations",  "production", "day",         "people",
            "filteredPeople", "person",      "takes", "selectedTake", "operations", "pendingCount"};
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const QString &name : watched) {
            const QMetaProperty property =
                store.metaObject()->property(store.metaObject()->indexOfProperty(name.toLatin1()));
            spies.push_back(std::make_unique<QSignalSpy>(&store, property.notifySignal()));
        }
        // Watches the workspace's own signal apart from the derived ones: it is expected once in
        // every row, also for an equal workspace that changes none of the watched values.
        QSignalSpy replaced(&store, &DudidirStore::workspaceChanged);
        Workspace changed = before;
        // Through the lists' own writing access, which leaves `before` as it was.
        const auto personOf = [&changed](const QString &id) -> Person & {
            // Searches the days for the id and hands out a reference into the changed copy, so the
            // caller edits the record in place. The reference is used at once and not kept, as a
            // later change to the lists could leave it dangling.
            for (SessionDay &day : changed.days) {
                for (qsizetype at = 0; at < day.people.size(); ++at) {
                    if (day.people.at(at).id == id)
                        return day.people[at];
                }
            }
            // The function has no reference to return for an unknown id, so the program ends here
            // with the id in its message. A mistyped id in a row thus cannot pass as an edit that
            // changed nothing.
            qFatal("no person %s", qPrintable(id));
        };
        if (edit == "check in") {
            personOf(QStringLiteral("a-scheduled")).checkinTime = "2026-03-04T09:00:00Z";
            changed.operations.append(
                WorkspaceFixture::operation(QStringLiteral("a-scheduled"), QStringLiteral("checkIn"), 5));
        } else if (edit == "other person") {
            personOf(QStringLiteral("a-noshow")).status = "SCHEDULED";
        } else if (edit == "other date") {
            personOf(QStringLiteral("b-1")).status = "NO_SHOW";
        } else if (edit == "other take" || edit == "selected take") {
            // Index 2 is t-2 and index 0 is t-1, the selected one. Index 1 is the take of the lost
            // production, which would not show in takes at all.
            changed.takes[edit == "other take" ? 2 : 0].favorite = true;
        } else if (edit == "production") {
            changed.productions[0].name = QStringLiteral("Harbour Lights");
        } else if (edit == "profile") {
            changed.profile.firstName = QStringLiteral("Ines");
        } else if (edit == "evaluation") {
            changed.evaluations.append(Evaluation(QStringLiteral("e-1"), WorkspaceFixture::production,
                                                  QStringLiteral("a-done"), 4, QStringLiteral("Warm"),
                                                  QStringLiteral("Callback"), {}));
        }
        store.setWorkspace(changed);

        QStringList fired;
        for (int i = 0; i < watched.size(); ++i) {
            if (spies[i]->count() > 0)
                fired.append(watched.at(i));
        }
        QCOMPARE(fired, signalled);
        // The workspace itself is always published anew.
        QCOMPARE(replaced.size(), 1);
    }

    // The QML object is created while the store is still empty, so its first values show the
    // bindings without a workspace and the later ones show that they follow the store by its
    // signals. Nothing is created anew or read again by hand in between.
    void qmlReadsTheStoreAndFollowsIt() {
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // Every property is a binding on the store or on a helper that takes the store's values.
        // The functions pick and dismiss write in the other direction, and the checks below cover
        // both, with null standing for an optional without a value.
        component.setData(R"(
            import QtQuick
            import Voridez
            QtObject {
                property bool open: DudidirStore.hasWorkspace
                property int screen: DudidirStore.screen
                property string title: Screens.title(DudidirStore.screen)
                property int pages: Screens.allCases.length
                property int roster: Screens.page("Session room")
                property int rosterCase: Screens.roster
                property int people: DudidirStore.filteredPeople.length
                property string personName: DudidirStore.person ? DudidirStore.person.firstName : "-"
                property var personId: DudidirStore.selectedPersonId
                property string production: DudidirStore.production ? DudidirStore.production.name : "-"
                property int productions: DudidirStore.productions.length
                property int takeCount: DudidirStore.takeCount
                property int scheduled: TodayViewLogic.today(DudidirStore.peopleRecords, DudidirStore.takeCount,
                                                             DudidirStore.dayRecord, DudidirStore.production,
                                                             false).scheduled
                property bool rosterSaved: TodayViewLogic.today(DudidirStore.peopleRecords, 0,
                                                                DudidirStore.dayRecord, null, false).rosterSaved
                property var error: DudidirStore.error
                function pick(id) { DudidirStore.selectedPersonId = id }
                function dismiss() { DudidirStore.error = null }
            })",
                          QUrl());
        // The caller owns what create returns. The object is declared after the engine, so it is
        // destroyed first, while the engine it belongs to still exists.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("open").toBool(), false);
        QCOMPARE(object->property("title").toString(), QStringLiteral("Today"));
        QCOMPARE(object->property("pages").toInt(), 17);
        QCOMPARE(object->property("roster").toInt(), int(Screen::roster));
        QCOMPARE(object->property("rosterCase").toInt(), int(Screen::roster));
        QCOMPARE(object->property("people").toInt(), 0);
        QVERIFY(object->property("personId").isNull());
        QCOMPARE(object->property("scheduled").toInt(), 0);
        QCOMPARE(object->property("rosterSaved").toBool(), false);

        store.setWorkspace(richWorkspace());
        store.setProductionId(WorkspaceFixture::production);
        store.setDate(WorkspaceFixture::date);
        store.setScreen(Screen::roster);
        QVERIFY(QMetaObject::invokeMethod(object.get(), "pick", Q_ARG(QVariant, QStringLiteral("a-singer"))));
        QCOMPARE(store.selectedPersonId(), QStringLiteral("a-singer"));
        QCOMPARE(object->property("open").toBool(), true);
        QCOMPARE(object->property("title").toString(), QStringLiteral("Session room"));
        // Six people of the fixture and the added singer. After the query "chorus" below only the
        // singer is left, by the role.
        QCOMPARE(object->property("people").toInt(), 7);
        QCOMPARE(object->property("personName").toString(), QStringLiteral("Zoë"));
        QCOMPARE(object->property("production").toString(), QStringLiteral("Harbour"));
        QCOMPARE(object->property("productions").toInt(), 2);
        // The handles reach the logic through QML as C++ holds them.
        QCOMPARE(object->property("scheduled").toInt(), store.people().size());
        QCOMPARE(object->property("rosterSaved").toBool(), store.day()->preparedAt.has_value());
        QCOMPARE(object->property("takeCount").toInt(), store.takes().size());
        // The comparison above would also hold for zero on both sides; this makes sure that there
        // were takes to count.
        QVERIFY(store.takes().size() > 0);
        store.setQuery(QStringLiteral("chorus"));
        QCOMPARE(object->property("people").toInt(), 1);

        store.setError(QStringLiteral("Something to read."));
        QCOMPARE(object->property("error").toString(), QStringLiteral("Something to read."));
        QVERIFY(QMetaObject::invokeMethod(object.get(), "dismiss"));
        QCOMPARE(store.error(), std::nullopt);
        // A null from QML has to clear the selection and not select an id made from the null. The
        // person's name then falls back to the "-" of its binding.
        QVERIFY(
            QMetaObject::invokeMethod(object.get(), "pick", Q_ARG(QVariant, QVariant::fromValue(nullptr))));
        QCOMPARE(store.selectedPersonId(), std::nullopt);
        QCOMPARE(object->property("personName").toString(), QStringLiteral("-"));
    }

    // Two limits decide whether a saved workspace opens: the last verification may be at most
    // 259200 s, or 72 hours, old, and the last opening at most 120 s ahead of the clock. Both ends
    // are included, so 259200 and 120 open while 259201 and 121 do not. A rehearsal is exempt from
    // both, which 9e6 s and 5000 s show, but not from a revocation.
    void restoreWithinTheAccessWindow_data() {
        QTest::addColumn<double>("verifiedAgo");
        QTest::addColumn<double>("openedAhead");
        QTest::addColumn<bool>("rehearsal");
        QTest::addColumn<int>("revoked"); // -1 absent, 0 false, 1 true
        QTest::addColumn<bool>("opens");
        QTest::newRow("verified exactly 72 hours ago") << 259200.0 << 0.0 << false << -1 << true;
        QTest::newRow("one second more") << 259201.0 << 0.0 << false << -1 << false;
        QTest::newRow("last opened 120 s ahead of the clock") << 10.0 << 120.0 << false << -1 << true;
        QTest::newRow("121 s ahead: the clock went back") << 10.0 << 121.0 << false << -1 << false;
        QTest::newRow("a rehearsal of any age") << 9e6 << 5000.0 << true << -1 << true;
        QTest::newRow("a revoked rehearsal") << 0.0 << 0.0 << true << 1 << false;
        QTest::newRow("revoked") << 0.0 << 0.0 << false << 1 << false;
        QTest::newRow("explicitly not revoked") << 0.0 << 0.0 << false << 0 << true;
    }

    void restoreWithinTheAccessWindow() {
        QFETCH(double, verifiedAgo);
        QFETCH(double, openedAhead);
        QFETCH(bool, rehearsal);
        QFETCH(int, revoked);
        QFETCH(bool, opens);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        workspace.verifiedAt = WorkspaceFixture::now - verifiedAgo;
        workspace.lastOpenedAt = WorkspaceFixture::now + openedAhead;
        workspace.rehearsal = rehearsal;
        // At -1 the field stays without a value, so the rows tell an absent mark from one that is
        // false. Both open.
        if (revoked >= 0)
            workspace.accessRevoked = revoked == 1;
        harness.saveSignedIn(workspace);

        DudidirStore &store = harness.start();
        QCOMPARE(store.workspace().has_value(), opens);
        QCOMPARE(store.vault().has_value(), opens);
        const std::optional<Workspace> saved = harness.saved();
        QVERIFY(saved);
        if (opens) {
            // The saved stamp has to equal the clock exactly, also in the row where it had been
            // 120 s ahead: an opening sets it to now and does not keep the later of the two.
            QCOMPARE(store.error(), std::nullopt);
            // Stamped and saved before it was published.
            QCOMPARE(saved->lastOpenedAt, WorkspaceFixture::now);
            QCOMPARE(*store.workspace(), *saved);
            QCOMPARE(store.api().ownerId(), WorkspaceFixture::owner);
            QCOMPARE(store.notice(),
                     rehearsal
                         ? QStringLiteral("Local rehearsal · fictional data · nothing is sent to ORV")
                         : QStringLiteral("Opened the saved workspace. Connect when you are ready to sync."));
        } else {
            QCOMPARE(store.error(), expiredText);
            // Refused, not revoked: the saved file and the sign-in stay for the next sign-in.
            QCOMPARE(*saved, workspace);
            QVERIFY(harness.hasItem("active-owner") && harness.hasItem("refresh"));
        }
        // Opening and refusing are both decided from the device alone, so a start without a
        // connection gives the same result.
        QVERIFY(harness.service.requests().isEmpty());
    }

    // An opening picks the first listed production and the first day saved for it, here 2026-02-27
    // although the fixture's own day is saved as well. Without a day, or without a production, the
    // date is today's. A public display names both itself and overrides the rest.
    void restoreChoosesTheProductionAndDate_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("production");
        QTest::addColumn<QString>("date");
        const QString today = Workspace::dateKey(WorkspaceFixture::now);
        QTest::newRow("first production, its first saved day")
            << "days" << WorkspaceFixture::production << "2026-02-27";
        QTest::newRow("first production without a day: today")
            << "no days" << WorkspaceFixture::production << today;
        QTest::newRow("no productions") << "no productions"
                                        << "" << today;
        QTest::newRow("a public display wins") << "display" << WorkspaceFixture::readOnly << "2026-03-09";
    }

    void restoreChoosesTheProductionAndDate() {
        QFETCH(QString, layout);
        QFETCH(QString, production);
        QFETCH(QString, date);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        // The read-only production's day comes first in storage, the editable one's past day next.
        workspace.days.prepend(SessionDay(WorkspaceFixture::production, "2026-02-27", {}, std::nullopt, 0));
        // Prepending twice puts the read-only production's day at the front and the editable one's
        // second. Taking the first day in storage, without looking at its production, would give
        // 2026-02-01 and fail the first row.
        workspace.days.prepend(SessionDay(WorkspaceFixture::readOnly, "2026-02-01", {}, std::nullopt, 0));
        if (layout == "no days")
            workspace.days.clear();
        if (layout == "no productions")
            workspace.productions.clear();
        if (layout == "display")
            workspace.publicDisplay = PublicDisplay("lobby", WorkspaceFixture::readOnly, "2026-03-09");
        harness.saveSignedIn(workspace);
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        QCOMPARE(store.productionId(), production);
        QCOMPARE(store.date(), date);
    }

    // A device where no one is signed in is an ordinary state, so these starts show neither an
    // alert nor a notice. An owner that is not valid UTF-8 counts as no owner, and a known owner
    // without a file has nothing to open.
    void restoreEndsQuietlyWithoutASignIn_data() {
        QTest::addColumn<QByteArray>("owner");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no active owner") << QByteArray() << true;
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe") << true;
        QTest::newRow("no saved workspace") << WorkspaceFixture::owner.toUtf8() << false;
    }

    void restoreEndsQuietlyWithoutASignIn() {
        QFETCH(QByteArray, owner);
        QFETCH(bool, saved);
        const FixedClock clock;
        StoreHarness harness;
        if (saved)
            harness.vault().save(WorkspaceFixture::workspace());
        // A null array stands for no stored item at all, so nothing is written for it. That
        // differs from an item that is present but cannot be read as text, which is the second
        // row.
        if (!owner.isNull())
            Secrets::write(owner, "active-owner");
        DudidirStore &store = harness.start();
        QVERIFY(!store.workspace());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.notice(), QString());
    }

    // An empty alert means that the row asks only for some alert and leaves its wording open, as
    // with the keyring's failure. The damaged file has to give the exact sentence.
    void restoreReportsWhatFails_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("alert");
        QTest::newRow("keyring") << "keyring"
                                 << "";
        QTest::newRow("a damaged workspace file") << "damaged"
                                                  << "The sealed data is not authentic.";
    }

    void restoreReportsWhatFails() {
        QFETCH(QString, fault);
        QFETCH(QString, alert);
        const FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        if (fault == "keyring")
            harness.secrets->failWith(2);
        // The workspace was saved once only, so there is no earlier copy to fall back on and the
        // start must report the damage. aDamagedWorkspaceOpensTheCopyBeforeIt covers the case with
        // two copies.
        if (fault == "damaged")
            touch(harness.vault().root() + "/workspace.aes", QByteArray(200, 'x'));
        DudidirStore &store = harness.start();
        QVERIFY(!store.workspace());
        QVERIFY(store.error());
        if (!alert.isEmpty())
            QCOMPARE(*store.error(), alert);
    }

    // The opening's stamp cannot be saved: the work opens all the same, the alert says why it is not saved,
    // and the window's loop saves it once the disk takes it.
    void theWorkOpensWhenItsOpeningCannotBeSaved() {
        const Workspace saved = WorkspaceFixture::workspace();
        StoreHarness harness;
        harness.saveSignedIn(saved);
        // A minute later than the fixture's time, so the stamp of this opening differs from
        // anything saved before. Finding now + 60 in the file at the end proves that the opening
        // itself was saved at last.
        const FixedClock later(WorkspaceFixture::now + 60);
        // Held in an optional so that it can be lifted in the middle of the test. It is set after
        // the first save, which needs to succeed, and before the start, whose save has to fail.
        std::optional<FileSizeLimit> limit(64);
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        QCOMPARE(store.workspace()->days, saved.days);
        QVERIFY(store.error());
        QVERIFY2(store.error()->endsWith(QStringLiteral(
                     "File too large Your saved work is open, and it is saved again as soon as "
                     "the disk can take it.")),
                 qPrintable(*store.error()));
        // Trying again while the limit still stands must leave the earlier file whole: the failed
        // write may not have touched what was saved.
        store.saveIfBehind();
        QCOMPARE(*harness.saved(), saved);
        limit.reset();
        // One pass of the loop is enough once the limit is gone. Afterwards file and memory agree
        // again, so nothing of the opening stayed in memory only.
        AccessLoop loop(store);
        runTask(loop.pass());
        QCOMPARE(harness.saved()->lastOpenedAt, WorkspaceFixture::now + 60);
        QCOMPARE(*harness.saved(), *store.workspace());
    }

    // A start on a disk that is full, or read-only, as a small disk of the test's own in a private mount
    // namespace makes it: the work opens, the alert says which it is, and the work is saved once the disk is
    // fixed. The test runs itself again inside that namespace, which takes root.
    void aFullOrReadOnlyDiskStillOpensTheWork_data() {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("full") << "full" << Vault::notEnoughSpace;
        QTest::newRow("read-only") << "read-only" << Vault::readOnlyDisk;
    }

    void aFullOrReadOnlyDiskStillOpensTheWork() {
        QFETCH(QString, disk);
        QFETCH(QString, sentence);
        const QString smallDisk = qEnvironmentVariable("VORIDEZ_SMALL_DISK");
        // The variable tells the two runs apart. Without it this is the outer run, which starts
        // the child and judges its output; with it this is the child, which finds its disk at the
        // path given and goes on to the real test. The child therefore never starts a further one.
        if (smallDisk.isEmpty()) {
            if (::geteuid() != 0)
                QSKIP("a disk of the test's own is mounted only by root");
            const QTemporaryDir mountPoint;
            QVERIFY(mountPoint.isValid());
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VORIDEZ_SMALL_DISK"), mountPoint.path());
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // unshare gives the child mounts of its own, and private propagation keeps them from
            // showing outside, so they vanish with it. The shell gets its values as arguments: the
            // word after the script is its own name, $1 the mount point, $2 this program and $3
            // the test with its row, as in "aFullOrReadOnlyDiskStillOpensTheWork:full". exec puts
            // the test in the shell's place, so its exit code is the one seen here.
            child.start(
                QStringLiteral("unshare"),
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=8m,mode=0700 voridez-test \"$1\" && exec \"$2\" "
                                "\"$3\""),
                 QStringLiteral("sh"), mountPoint.path(), QCoreApplication::applicationFilePath(),
                 QStringLiteral("aFullOrReadOnlyDiskStillOpensTheWork:") +
                     QString::fromLatin1(QTest::currentDataTag())});
            QVERIFY(child.waitForFinished(120'000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
            // A skipped test also ends with code 0, so the exit code alone would not show that the
            // child ran the checks. The line with PASS does.
            QVERIFY2(output.contains("PASS   : TstAppStore::aFullOrReadOnlyDiskStillOpensTheWork"),
                     output.constData());
            return;
        }

        // The harness's data folder on the small disk. Set only now: what the process opened there before
        // would keep the disk from being made read-only.
        qputenv("TMPDIR", smallDisk.toLocal8Bit());
        const Workspace saved = WorkspaceFixture::workspace();
        StoreHarness harness;
        harness.saveSignedIn(saved);
        // Guards the rest of the test: if the harness had put its folder elsewhere, filling the
        // small disk or remounting the folder would prove nothing about the vault.
        QVERIFY(harness.vault().root().startsWith(smallDisk + '/'));
        // Read-only by a bind mount of the vault's folder over itself, remounted read-only: the disk itself
        // may have files open for writing, which would keep it from being remounted.
        const QString root = harness.vault().root();
        const auto mount = [](const QStringList &arguments) {
            QCOMPARE(QProcess::execute(QStringLiteral("mount"), arguments), 0);
        };
        const QString filler = smallDisk + QStringLiteral("/filler");
        if (disk == "full") {
            QFile file(filler);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(65536, 'f');
            // Writes blocks of 64 KiB until the disk takes no more. The flush belongs to the
            // condition because write may only have filled the file's buffer, and the lack of
            // space shows when the data is handed to the system. The file closes with its scope
            // but stays on the disk, holding the space.
            while (file.write(block) == block.size() && file.flush()) {
            }
        } else {
            // Binding the folder to itself makes it a mount of its own, whose flags the second
            // call can then change without touching the disk beneath. The second call needs the
            // word bind for that, and the order cannot be turned round.
            mount({QStringLiteral("--bind"), root, root});
            mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), root});
        }

        const FixedClock later(WorkspaceFixture::now + 60);
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        QCOMPARE(store.workspace()->days, saved.days);
        QCOMPARE(store.error(),
                 sentence +
                     QStringLiteral(" Your saved work is open, and it is saved again as soon as the disk can "
                                    "take it."));
        // A change is refused with the same words, and nothing of it is kept.
        QVERIFY(!store.actOn(QStringLiteral("checkIn"), QStringLiteral("a-scheduled")));
        QCOMPARE(store.error(), sentence);
        QCOMPARE(store.workspace()->operations, saved.operations);

        // Each way of breaking the disk is undone by its counterpart: the filler is removed, or
        // the same mount is made writable again. The store stays the same one throughout, so what
        // is saved next comes from its memory.
        if (disk == "full")
            QVERIFY(QFile::remove(filler));
        else
            mount({QStringLiteral("-o"), QStringLiteral("remount,rw,bind"), root});
        // The opening's stamp is saved first and checked on its own, before a new change. A change
        // saves the whole workspace, so checking only after it would not show that saveIfBehind
        // had done anything.
        store.saveIfBehind();
        QCOMPARE(harness.saved()->lastOpenedAt, WorkspaceFixture::now + 60);
        QVERIFY(store.actOn(QStringLiteral("checkIn"), QStringLiteral("a-scheduled")));
        QCOMPARE(*harness.saved(), *store.workspace());
    }

    // Two generations of the workspace: when the current one is damaged, the start opens the one before and
    // says so, with what may be missing.
    void aDamagedWorkspaceOpensTheCopyBeforeIt() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace earlier = WorkspaceFixture::workspace();
        // The two copies are stamped 300 s and 200 s before now. At 100 s apart they fall in
        // different minutes, so the time in the alert tells which of them was opened.
        earlier.lastOpenedAt = WorkspaceFixture::now - 300;
        harness.saveSignedIn(earlier);
        Workspace latest = earlier;
        latest.lastOpenedAt = WorkspaceFixture::now - 200;
        latest.enqueue(WorkspaceFixture::operation(QStringLiteral("a-waiting"), QStringLiteral("checkIn"),
                                                   WorkspaceFixture::now - 200, Delivery::pending));
        // The second save makes the first copy the previous one. The check-in queued in between
        // exists in the newer copy only, so it is missing after the fallback, and the operations
        // compared below are those of the earlier copy.
        harness.vault().save(latest);
        const QString path = harness.vault().root() + "/workspace.aes";
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cutting off the end leaves a file that is there and has content but cannot be opened as
        // sealed data. The start has to go on to the copy before it instead of ending with an
        // alert alone, as it does with a single damaged copy.
        QVERIFY(file.resize(file.size() - 100));
        file.close();

        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        QCOMPARE(store.workspace()->operations, earlier.operations);
        QCOMPARE(store.error(), DudidirStore::openedPreviousText(earlier.lastOpenedAt));
        QVERIFY(store.error()->contains(
            QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(earlier.lastOpenedAt)).toLocalTime(),
                               QLocale::ShortFormat)));
        // What opened is saved again as the current generation.
        QCOMPARE(*harness.saved(), *store.workspace());
    }

    // A change whose file is in place but whose folder could not be synchronised: not "saved on this
    // device", and not lost either: the next change builds on it.
    void aChangeInPlaceButUnconfirmedIsKept() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn();
        store.setNotice(QString());
        const qsizetype queued = store.workspace()->operations.size();
        {
            // The refusal lasts as long as this object, so the block keeps it to the one change.
            // The change after the block meets folder syncs that work again.
            DurableSteps steps;
            steps.refuseFolderSyncs(EIO);
            QVERIFY(!store.actOn(QStringLiteral("checkIn"), QStringLiteral("a-scheduled")));
        }
        QCOMPARE(store.error(), alertText(std::make_exception_ptr(UnconfirmedSave(EIO, QString()))));
        QCOMPARE(store.notice(), QString());
        // This is where an unconfirmed save differs from a refused one. actOn returns false for
        // both, but here the new file is already in place, so memory keeps the operation too.
        // Dropping it would leave the store behind its own file, and the next save would erase the
        // change.
        QCOMPARE(store.workspace()->operations.size(), queued + 1);
        QCOMPARE(*harness.saved(), *store.workspace());

        QVERIFY(store.actOn(QStringLiteral("done"), QStringLiteral("a-room")));
        // Two more than at the start: the unconfirmed check-in and this one are both there, in
        // memory and in the file.
        QCOMPARE(store.workspace()->operations.size(), queued + 2);
        QCOMPARE(*harness.saved(), *store.workspace());
    }

    // The program reads the saved workspace on a thread of its own and the store takes it on its own: the
    // same stamp, workspace, production and notice as a restore in place, and a failure reaches the alert.
    void aWorkspaceReadAsideOpensAsOneRestoredInPlace_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("saved") << false;
        QTest::newRow("damaged") << true;
    }

    void aWorkspaceReadAsideOpensAsOneRestoredInPlace() {
        QFETCH(bool, damaged);
        const FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        if (damaged)
            touch(harness.vault().root() + "/workspace.aes", QByteArray(200, 'x'));
        // Started without restoring, although a workspace is saved, so that the only opening is
        // the one handed to reopen below. The check that follows makes sure of it.
        DudidirStore &store = harness.start({}, false);
        QVERIFY(!store.workspace());
        // Reading and taking over are two steps: the first gives a result that does not touch the
        // store, the second stamps, saves and publishes it. Nothing here catches an exception, so
        // the failure of a damaged file has to travel inside the result and become the alert in
        // reopen.
        store.reopen(DudidirStore::readSavedAside().get());
        if (damaged) {
            QVERIFY(!store.workspace());
            QCOMPARE(store.error(), QStringLiteral("The sealed data is not authentic."));
            return;
        }
        QCOMPARE(store.error(), std::nullopt);
        const std::optional<Workspace> saved = harness.saved();
        QVERIFY(saved);
        QCOMPARE(saved->lastOpenedAt, WorkspaceFixture::now);
        QCOMPARE(*store.workspace(), *saved);
        QCOMPARE(store.productionId(), WorkspaceFixture::production);
        QCOMPARE(store.notice(),
                 QStringLiteral("Opened the saved workspace. Connect when you are ready to sync."));
    }

    // The sweep does not depend on the opening. A workspace that is refused must not leave plain
    // files lying about either, so both rows expect the same leftovers gone.
    void theStartUpSweepRemovesPlainLeftovers_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("the workspace opens") << true;
        QTest::newRow("the workspace is refused") << false;
    }

    void theStartUpSweepRemovesPlainLeftovers() {
        QFETCH(bool, opens);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        // A revoked workspace is the simplest one to be refused, whatever the clock says. The file
        // itself stays, so it is in the expected list of both rows.
        workspace.accessRevoked = !opens;
        harness.saveSignedIn(workspace);
        const Vault vault = harness.vault();
        const QString root = vault.root();
        const QString media = Text::newUuid();
        const QString source = harness.folder.filePath("source.mov");
        touch(source, QByteArray(1000, 'm'));
        vault.encryptMedia(source, media);
        Take take(QStringLiteral("T-1"), WorkspaceFixture::production, "a-room", "Ada", "Lead", 1, 0, "t.mov",
                  QStringLiteral("T-1"));
        // The receipt and its plain capture belong together and are work not yet sealed, not a
        // leftover. Both are checked at the end: the sweep has to keep them although the capture
        // is as plain as the files it removes.
        vault.saveCaptureReceipt(take);
        touch(vault.captureURL(take.id));

        // Between them the names cover the patterns of the sweep: a beginning with an ending, as
        // in "download-0A1B.part", or an ending alone, as in "9F2C.upload". The folder below adds
        // a leftover that has content and must go as a whole.
        const QStringList leftovers{"download-0A1B.part", "upload-media-77.mov", "9F2C.upload",
                                    "playback-1.mov",     "playback-2.pdf",      "playback-slate-3.mp4"};
        for (const QString &name : leftovers)
            touch(root + "/" + name);
        QVERIFY(QDir().mkpath(root + "/playback-slates-4"));
        touch(root + "/playback-slates-4/intro.mp4");
        // Alike in part only: they stay.
        const QStringList kept{"download-notes.txt", "notes.part", "upload"};
        for (const QString &name : kept)
            touch(root + "/" + name);

        // What a crash in the middle of writes leaves: temporaries of the workspace and of a medium's
        // chunks, a medium sealed halfway, and one sealed to its end but not yet put in place.
        touch(root + "/." + Text::newUuid() + ".tmp", QByteArray(5000, 'w'));
        touch(root + "/take-" + media + "/." + Text::newUuid() + ".tmp", QByteArray(5000, 'c'));
        // A medium is sealed in a hidden folder named after its id and a second one, and renamed
        // to "take-" and its id when complete. This one has a chunk but no manifest, so it was
        // never finished and is to be removed.
        const QString halfway = root + "/.take-" + Text::newUuid() + "-" + Text::newUuid() + ".tmp";
        QVERIFY(QDir().mkpath(halfway));
        touch(halfway + "/0.aes", QByteArray(5000, 'c'));
        const QString unplaced = Text::newUuid();
        // Sealing it properly and then moving it back to a hidden name gives a folder that is
        // complete but for the last rename. The start is expected to finish that step, so "take-"
        // with this id is in the list below, and its content must still open.
        vault.encryptMedia(source, unplaced);
        QVERIFY(QDir().rename(root + "/take-" + unplaced,
                              root + "/.take-" + unplaced + "-" + Text::newUuid() + ".tmp"));

        DudidirStore &store = harness.start();
        QCOMPARE(store.workspace().has_value(), opens);
        QStringList expected{"Captures",      "T-1.receipt",   "lock",
                             "workspace.aes", "take-" + media, "take-" + unplaced};
        // The opening saves: the copy it replaced is kept.
        if (opens)
            expected.append("workspace-previous.aes");
        // The list has to match the folder exactly and in sorted order, so it shows both that
        // nothing too many was removed and that nothing was left. A new file in the vault's root
        // has to be added here.
        expected += kept;
        expected.sort();
        QCOMPARE(folderEntries(root), expected);
        // The 1000 bytes fit in one chunk, hence 0.aes and the manifest. The temporary put beside
        // them is gone, so the sweep looks inside the folders of media as well.
        QCOMPARE(folderEntries(root + "/take-" + media), (QStringList{"0.aes", "manifest.aes"}));
        QVERIFY(QFile::exists(vault.captureURL(take.id)));
        QCOMPARE(vault.captureReceipts().size(), 1);
        const QString restored = harness.folder.filePath("restored.mov");
        vault.decryptMedia(unplaced, restored);
        QCOMPARE(StoreHarness::contentOf(restored), QByteArray(1000, 'm'));
    }

    // Only 401 and 403 say that the account may no longer see the work. A missing item or a
    // failing service says nothing about access, so 404 and 500 show their alert and leave
    // everything open.
    void refusalsLockTheWorkspace_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("locks");
        QTest::newRow("401") << 401 << true;
        QTest::newRow("403") << 403 << true;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }

    void refusalsLockTheWorkspace() {
        QFETCH(int, status);
        QFETCH(bool, locks);
        const FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        DudidirStore &store = harness.start();
        QVERIFY(store.workspace());
        store.setSelectedPersonId(QStringLiteral("a-room"));
        // Taken after the start, since only the change made by the refusal counts. A lock raises
        // it by exactly one.
        const int epoch = store.api().epoch();

        store.handle(
            std::make_exception_ptr(DudidirError::refused(status, QStringLiteral("Access was withdrawn."))));
        QCOMPARE(store.error(), QStringLiteral("Access was withdrawn."));
        QCOMPARE(!store.workspace().has_value(), locks);
        QCOMPARE(harness.hasItem("refresh"), !locks);
        QCOMPARE(harness.hasItem("active-owner"), !locks);
        // The mark in the saved file is what keeps a later start from opening it, so clearing
        // memory alone would not be enough. A file without the mark counts as not revoked.
        QCOMPARE(harness.saved()->accessRevoked.value_or(false), locks);
        QCOMPARE(store.api().epoch(), locks ? epoch + 1 : epoch);
        QCOMPARE(store.selectedPersonId().has_value(), !locks);
        QCOMPARE(harness.camera->calls, locks ? QStringList{"shutdown"} : QStringList());
        // What a lock keeps.
        QVERIFY(store.vault());
        QCOMPARE(store.productionId(), WorkspaceFixture::production);
    }

    void aRevokedWorkspaceNeverOpensAgain() {
        const FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        harness.start().revokeAccess();
        // A later start finds the saved file marked and no sign-in.
        Secrets::write(WorkspaceFixture::owner.toUtf8(), "active-owner");
        // The owner was written back just before, so this start gets as far as the saved file.
        // Without that it would end quietly for lack of a sign-in, and the mark in the file would
        // not have been tested.
        DudidirStore &again = harness.start();
        QVERIFY(!again.workspace());
        QCOMPARE(again.error(), expiredText);
    }

    // With no workspace open there is no file to mark, but the rest of a revocation still has to
    // happen: the sign-in, the selections, the comparison and the challenge go, and the epoch
    // moves on. The notice stays and no alert appears, as a revocation alone reports nothing.
    void revokeWithoutAWorkspace() {
        const FixedClock clock;
        StoreHarness harness;
        Secrets::write("r", "refresh");
        Secrets::write("o", "active-owner");
        DudidirStore &store = harness.start({}, false);
        store.setSelectedPersonId(QStringLiteral("a"));
        store.setSelectedTakeId(QStringLiteral("t"));
        store.setComparison({QStringLiteral("t")});
        store.setChallenge(QJsonObject{{"userId", "u"}});
        store.setNotice(QStringLiteral("kept"));
        const int epoch = store.api().epoch();
        store.revokeAccess();
        QCOMPARE(store.api().epoch(), epoch + 1);
        QVERIFY(!harness.hasItem("refresh") && !harness.hasItem("active-owner"));
        QCOMPARE(store.selectedPersonId(), std::nullopt);
        QCOMPARE(store.selectedTakeId(), std::nullopt);
        QVERIFY(store.comparison().isEmpty());
        QCOMPARE(store.challenge(), std::nullopt);
        QCOMPARE(store.notice(), QStringLiteral("kept"));
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(harness.camera->calls, QStringList{"shutdown"});

        // While a take records, the recording is stopped instead: it finishes through the camera's own path.
        store.setIsRecording(true);
        store.revokeAccess();
        QCOMPARE(harness.camera->calls, (QStringList{"shutdown", "stop"}));
    }

    // Errors of the program's own types give their own sentence or one fixed for their kind. A
    // file error names the step, the path and the system's reason. A network error shows its third
    // argument where there is one, and otherwise the sentence of its kind, so the library's "Empty
    // reply from server" must not appear.
    void alertTexts_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid") << std::make_exception_ptr(DudidirError::invalid("A sentence."))
                                 << "A sentence.";
        QTest::newRow("scope") << std::make_exception_ptr(DudidirError::scope())
                               << "This item is outside the current account or production.";
        QTest::newRow("changed") << std::make_exception_ptr(DudidirError::changed())
                                 << "The signed-in account changed. Please try again.";
        QTest::newRow("file") << std::make_exception_ptr(FileError(ENOSPC, "write", "/v/x"))
                              << "write \"/v/x\": No space left on device";
        QTest::newRow("json") << std::make_exception_ptr(JsonError("The document is not a JSON object."))
                              << "The document is not a JSON object.";
        QTest::newRow("network: the kind's sentence, never the library's words")
            << std::make_exception_ptr(NetworkError(NetworkError::Kind::closed, "Empty reply from server"))
            << "The connection closed before ORV replied. Try again.";
        QTest::newRow("network: a sentence of its own")
            << std::make_exception_ptr(NetworkError(NetworkError::Kind::cancelled, "passed its limit",
                                                    "The download was stopped: it is larger than allowed."))
            << "The download was stopped: it is larger than allowed.";
        // An int is thrown here because it is derived from no exception class and has no text to
        // ask for. It has to end in the general sentence and not escape.
        QTest::newRow("anything else")
            << std::make_exception_ptr(42) << "The operation could not be completed.";
    }

    void alertTexts() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(alertText(error), text);
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        // The same error goes through the store as well, so that the alert a person sees is the
        // text from alertText and nothing is added or lost on the way.
        store.handle(error);
        QCOMPARE(store.error(), text);
    }
};

// The main made here takes test names on the command line, also as name and row with a colon
// between. The test of the full disk relies on this when it runs the program again for a single
// row.
QTEST_MAIN(TstAppStore)
#include "tst_app_store.moc"
