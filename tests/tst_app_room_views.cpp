/*
 * Checks what the room screens decide without loading any QML, and follows an evaluation from its
 * form into a store. The screen tests hand plain records to a static function of a view logic
 * class and compare the result with table rows; some repeat this through the QVariant methods,
 * with maps or handles going in. The evaluation tests put an EvaluationDraft in front of the store
 * of a StoreHarness, save, and compare the store's workspace with the saved copy. Tests that start
 * a store fix the clock first, so a later move of the clock is measured from a known instant.
 */
#include "Clock.h"
#include "DudidirError.h"
#include "FileSizeLimit.h"
#include "Instant.h"
#include "StoreHarness.h"
#include "Text.h"
#include "WorkspaceFixture.h"
#include "store/RecordVariant.h"
#include "views/EvaluationDraft.h"
#include "views/KioskViewLogic.h"
#include "views/LobbyViewLogic.h"
#include "views/RosterViewLogic.h"
#include "views/TalentViewLogic.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using WorkspaceFixture::FixedClock;

// Test columns keep their values by meta type, so the optional records used as columns are
// declared here. The macro specialises a template of the global namespace and therefore stands
// outside the anonymous one, ahead of the first addColumn that uses it.
Q_DECLARE_METATYPE(std::optional<Production>)
Q_DECLARE_METATYPE(std::optional<SessionDay>)

namespace {

const QString production = WorkspaceFixture::production;
const QString date = WorkspaceFixture::date;

// The last argument says whether the production may be edited. `editable` carries the fixture's
// production id, so it fits the fixture's day and the evaluations made below.
const Production editable{production, QStringLiteral("Harbour"), QStringLiteral("Org"), true};
const Production viewOnly{WorkspaceFixture::readOnly, QStringLiteral("Archive"), QStringLiteral("Org"),
                          false};

// Built on the first call and shared by every test after it, so the returned reference stays
// valid. A test that needs a different day copies it first, as rosterControls_data and
// kioskScanEnabled do before they reset preparedAt.
const SessionDay &fixtureDay() {
    static const Workspace workspace = WorkspaceFixture::workspace();
    return workspace.days.first();
}

// Returns a copy: the workspace is a temporary that is gone once the return statement ends, so a
// reference into it would dangle.
Person fixturePerson(const QString &id) {
    return WorkspaceFixture::personOf(WorkspaceFixture::workspace(), id);
}

// Keeps the order of the list, so comparing with expected ids checks the order as well as the
// selection.
QStringList ids(const RecordList<Person> &people) {
    QStringList out;
    for (const Person &person : people)
        out.append(person.id);
    return out;
}

// With the default status and no `checkin` the person is still expected. The same SCHEDULED status
// with a check-in time makes them someone who is waiting, which kioskSearch and lobbyBoard build
// on.
Person named(const QString &id, const QString &first, const QString &last,
             const QString &status = "SCHEDULED", const QString &checkin = {}) {
    Person person(id, first, last, QStringLiteral("Role"));
    person.status = status;
    person.checkinTime = checkin;
    person.scheduledTime = formatInstant(WorkspaceFixture::now);
    return person;
}

// `count` user-perceived characters, each a family emoji of five code points joined by zero-width joiners.
QString emoji(int count) {
    // One repeat is three emoji of two UTF-16 units each plus two joiners, so 8 QChars: emoji(3)
    // has a size() of 24 but must count as 3. Code that measured size() would fail the tests using
    // this.
    return QString(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")).repeated(count);
}

} // namespace

// The session room, the talent page and its evaluation form, the self check-in and the lobby board: what each
// shows and allows, as tables, and the evaluation's save on the local-first road.
class TstAppRoomViews : public QObject {
    Q_OBJECT

private slots:
    // --- the session room ---
    void rosterStatuses();
    // Qt Test finds a table by name: it calls rosterFilter_data, then runs rosterFilter once for
    // each row. Both must be slots, and renaming one without the other leaves the test without its
    // rows.
    void rosterFilter_data();
    void rosterFilter();
    void rosterControls_data();
    void rosterControls();
    void rosterTexts_data();
    void rosterTexts();
    void rosterForQml();

    // --- the talent page ---
    void talentActions_data();
    void talentActions();
    void talentCard_data();
    void talentCard();
    void talentWithoutPerson();
    void talentButtonRoles();

    // --- the evaluation form ---
    void evaluationTexts_data();
    void evaluationTexts();
    void evaluationSaveEnabled_data();
    void evaluationSaveEnabled();
    void evaluationMadeFromTheForm();
    void evaluationsListed();
    void evaluationFormEmptiesForAnotherPerson();
    void evaluationSaved();
    void evaluationRefused_data();
    void evaluationRefused();
    void evaluationNotSavedWhenTheVaultFails();

    // --- the self check-in ---
    void kioskSearch_data();
    void kioskSearch();
    void kioskTexts();
    void kioskScanEnabled_data();
    void kioskScanEnabled();

    // --- the lobby board ---
    void lobbyBoard_data();
    void lobbyBoard();
};

// --- the session room ---

void TstAppRoomViews::rosterStatuses() {
    // These texts are the filter values themselves, not just labels: decide() is given one of them
    // and compares it as it is written. A changed wording has to be changed in the rosterFilter
    // rows too.
    QCOMPARE(RosterViewLogic::statuses(),
             QStringList({"All talent", "Scheduled", "Checked in", "In room", "Done", "No-show"}));
}

void TstAppRoomViews::rosterFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    const QStringList everyone{"a-scheduled", "a-waiting", "a-room", "a-done", "a-noshow", "a-absent"};
    QTest::newRow("all talent") << "All talent" << everyone;
    // People removed from the roster are listed and filtered like the others.
    QTest::newRow("scheduled") << "Scheduled" << QStringList{"a-scheduled", "a-absent"};
    // The filter speaks of the room state, so "Checked in" means waiting now. People who have
    // since gone into the room or finished are not in it.
    QTest::newRow("checked in is waiting") << "Checked in" << QStringList{"a-waiting"};
    QTest::newRow("in room") << "In room" << QStringList{"a-room"};
    QTest::newRow("done") << "Done" << QStringList{"a-done"};
    QTest::newRow("no-show") << "No-show" << QStringList{"a-noshow"};
    // The lower-case text matches no state and gives an empty list; it does not fall back to
    // showing everyone.
    QTest::newRow("exact text only") << "checked in" << QStringList{};
}

void TstAppRoomViews::rosterFilter() {
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    // No production and no day are given, so the filter has to work from the people alone.
    RosterViewLogic::Input input;
    input.searched = fixtureDay().people;
    input.people = fixtureDay().people;
    QCOMPARE(ids(RosterViewLogic::decide(input, filter).shown), shown);
}

void TstAppRoomViews::rosterControls_data() {
    // Five inputs come first, then the three expected flags. `candidates` is not handed to
    // decide(): rosterControls turns it into a list of people with or without someone to remind.
    QTest::addColumn<std::optional<Production>>("production");
    QTest::addColumn<std::optional<SessionDay>>("day");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("candidates");
    QTest::addColumn<bool>("scan");
    QTest::addColumn<bool>("remind");
    QTest::addColumn<bool>("readOnly");

    const std::optional<SessionDay> prepared = fixtureDay();
    // A copy, since the fixture's day is shared. Without preparedAt the day exists but counts as
    // not saved.
    SessionDay unsaved = fixtureDay();
    unsaved.preparedAt.reset();

    QTest::newRow("editable, prepared")
        << std::optional(editable) << prepared << false << false << true << true << true << false;
    // With nothing open both actions are off, yet readOnly stays false: that flag is for a
    // production that is there and may not be edited.
    QTest::newRow("no production") << std::optional<Production>() << std::optional<SessionDay>() << false
                                   << false << false << false << false << false;
    // The day is prepared and there is someone to remind, so the production alone turns both
    // actions off.
    QTest::newRow("view only") << std::optional(viewOnly) << prepared << false << false << true << false
                               << false << true;
    QTest::newRow("busy") << std::optional(editable) << prepared << true << false << true << false << false
                          << false;
    // The camera is taken by the recording; a reminder needs none.
    QTest::newRow("recording") << std::optional(editable) << prepared << false << true << true << false
                               << true << false;
    // An unsaved day stops scanning but not reminders, as long as its list holds someone to
    // remind.
    QTest::newRow("day not saved") << std::optional(editable) << std::optional(unsaved) << false << false
                                   << true << false << true << false;
    QTest::newRow("no day") << std::optional(editable) << std::optional<SessionDay>() << false << false
                            << false << false << false << false;
    // The list then holds a-waiting, a-done, a-noshow and a-absent. None of them makes a reminder
    // possible, so remind is off, while scanning does not depend on the list and stays on.
    QTest::newRow("everyone arrived")
        << std::optional(editable) << prepared << false << false << false << true << false << false;
}

void TstAppRoomViews::rosterControls() {
    QFETCH(std::optional<Production>, production);
    QFETCH(std::optional<SessionDay>, day);
    QFETCH(bool, busy);
    QFETCH(bool, recording);
    QFETCH(bool, candidates);
    QFETCH(bool, scan);
    QFETCH(bool, remind);
    QFETCH(bool, readOnly);

    RosterViewLogic::Input input;
    input.production = production;
    input.day = day;
    input.busy = busy;
    input.isRecording = recording;
    // Only the scheduled person, or the one off the roster, may be reminded.
    input.people = candidates ? RecordList<Person>{fixturePerson("a-waiting"), fixturePerson("a-scheduled")}
                              : RecordList<Person>{fixturePerson("a-waiting"), fixturePerson("a-done"),
                                                   fixturePerson("a-noshow"), fixturePerson("a-absent")};
    // `searched` is left unset, so the flags have to come from `people`, the production, the day
    // and the two states. Narrowing the visible list must not switch off the reminders.
    const RosterViewLogic::Page page = RosterViewLogic::decide(input, RosterViewLogic::allTalent);
    QCOMPARE(page.scanEnabled, scan);
    QCOMPARE(page.remindEnabled, remind);
    QCOMPARE(page.readOnly, readOnly);
}

void TstAppRoomViews::rosterTexts_data() {
    QTest::addColumn<bool>("rehearsal");
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<QString>("statusLine");
    QTest::addColumn<QString>("emptyDetail");
    QTest::newRow("saved session") << false << true << "Saved session"
                                   << "Try another search or status filter.";
    // The connection text is "Saved session" in each row of this table; a rehearsal puts its own
    // line in place of it.
    QTest::newRow("rehearsal") << true << true << "Local rehearsal \u00B7 changes stay here"
                               << "Try another search or status filter.";
    // The missing day changes the hint of the empty list and leaves the status line as it was.
    QTest::newRow("not saved") << false << false << "Saved session"
                               << "Save this session while connected to load its roster.";
}

void TstAppRoomViews::rosterTexts() {
    QFETCH(bool, rehearsal);
    QFETCH(bool, prepared);
    QFETCH(QString, statusLine);
    QFETCH(QString, emptyDetail);
    RosterViewLogic::Input input;
    input.production = editable;
    // For "not saved" the day stays empty altogether, which has to read like a day without
    // preparedAt.
    if (prepared)
        input.day = fixtureDay();
    input.rehearsal = rehearsal;
    input.roomConnection = QStringLiteral("Saved session");
    input.searched = {};
    const RosterViewLogic::Page page = RosterViewLogic::decide(input, RosterViewLogic::allTalent);
    // The hint belongs to an empty list, so the list is shown to be empty before the text is
    // compared.
    QVERIFY(page.shown.isEmpty());
    QCOMPARE(page.statusLine, statusLine);
    QCOMPARE(page.emptyDetail, emptyDetail);
}

void TstAppRoomViews::rosterForQml() {
    // The store's maps or handles in, the shown people as records out, for the rows' list to show.
    const QVariantList people = RecordVariant::list(fixtureDay().people);
    // page() is the way in from QML and takes its arguments by position: the connection text is
    // last but one and the filter last. "Live" must come back as the status line, because this is
    // not a rehearsal.
    RosterViewLogic logic;
    const QVariantMap page =
        logic.page(people, people, RecordVariant::map(editable), RecordVariant::map(fixtureDay()), false,
                   false, false, QStringLiteral("Live"), QStringLiteral("In room"));
    // Whole records are compared, not ids, so a field lost on the way through QVariant would show
    // here.
    QCOMPARE(RecordVariant::records<Person>(page.value("shown")),
             RecordList<Person>{fixturePerson("a-room")});
    QCOMPARE(page.value("shownCount").toInt(), 1);
    // The people and the day now go in as handles and must give the same list as the maps did. The
    // production is a map both times.
    const QVariant handle = RecordVariant::handle(fixtureDay().people);
    const QVariantMap fromHandles =
        logic.page(handle, handle, RecordVariant::map(editable), RecordVariant::handle(fixtureDay()), false,
                   false, false, QStringLiteral("Live"), QStringLiteral("In room"));
    QCOMPARE(RecordVariant::records<Person>(fromHandles.value("shown")),
             RecordList<Person>{fixturePerson("a-room")});
    QCOMPARE(page.value("scanEnabled").toBool(), true);
    QCOMPARE(page.value("statusLine").toString(), QStringLiteral("Live"));
    // Nothing the store could hand over (no production, no day) reads as none.
    const QVariantMap empty = logic.page({}, {}, QVariant::fromValue(nullptr), QVariant(), false, false,
                                         false, QString(), RosterViewLogic::allTalent);
    // A null and an invalid QVariant stand for the missing production and day. The answers match
    // the "no production" row of rosterControls, and the hint is the one for a day that is not
    // saved.
    QCOMPARE(empty.value("scanEnabled").toBool(), false);
    QCOMPARE(empty.value("readOnly").toBool(), false);
    QCOMPARE(empty.value("emptyDetail").toString(),
             QStringLiteral("Save this session while connected to load its roster."));
}

// --- the talent page ---

void TstAppRoomViews::talentActions_data() {
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("badge");
    // The three lists run in parallel: the first title, the first action and the first flag
    // describe one button, the second ones the next.
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<bool>>("destructive");
    // The order is the order of the buttons. checkIn comes first, which talentWithoutPerson relies
    // on; marking a no-show is the one action in this table flagged as destructive.
    QTest::newRow("scheduled") << "a-scheduled"
                               << "Scheduled" << QStringList{"Check in", "Mark no-show"}
                               << QStringList{"checkIn", "noShow"} << QList<bool>{false, true};
    QTest::newRow("waiting") << "a-waiting"
                             << "Checked in" << QStringList{"Call into room", "Sign out of session"}
                             << QStringList{"start", "signOut"} << QList<bool>{false, false};
    QTest::newRow("in room") << "a-room"
                             << "In room" << QStringList{"Finish audition"} << QStringList{"done"}
                             << QList<bool>{false};
    // Done, like no-show below, ends the way through the room: the badge stays and no action is
    // left to offer.
    QTest::newRow("done") << "a-done"
                          << "Done" << QStringList{} << QStringList{} << QList<bool>{};
    QTest::newRow("no-show") << "a-noshow"
                             << "No-show" << QStringList{} << QStringList{} << QList<bool>{};
}

void TstAppRoomViews::talentActions() {
    QFETCH(QString, person);
    QFETCH(QString, badge);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, actions);
    QFETCH(QList<bool>, destructive);
    // An editable production and a store that is not busy, so the actions depend on the person's
    // state alone.
    const TalentViewLogic::Page page = TalentViewLogic::decide(fixturePerson(person), editable, false);
    QCOMPARE(page.badge, badge);
    QStringList shownTitles, shownActions;
    QList<bool> shownDestructive;
    // Taken apart into the same three lists as the table, so a failure tells whether a title, a
    // key or a flag differs.
    for (const TalentViewLogic::Action &action : page.actions) {
        shownTitles.append(action.title);
        shownActions.append(action.action);
        shownDestructive.append(action.destructive);
    }
    QCOMPARE(shownTitles, titles);
    QCOMPARE(shownActions, actions);
    QCOMPARE(shownDestructive, destructive);
}

void TstAppRoomViews::talentCard_data() {
    // Five inputs come first, then the four expected results in the order location, biography,
    // call time and whether editing is allowed.
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("bio");
    QTest::addColumn<QString>("scheduled");
    QTest::addColumn<std::optional<Production>>("production");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("shownLocation");
    QTest::addColumn<QString>("shownBio");
    QTest::addColumn<QString>("callTime");
    QTest::addColumn<bool>("edit");
    // A call time that cannot be read as an instant shows as a dash, not as the raw text. The
    // empty text in the other rows ends in the same dash.
    QTest::newRow("all given") << "Studio B"
                               << "Trained in Lyon."
                               << "not a time" << std::optional(editable) << false << "Studio B"
                               << "Trained in Lyon."
                               << "\u2014" << true;
    // An empty location and an empty biography each get a sentence of their own, so the card has
    // no blank places.
    QTest::newRow("missing texts") << ""
                                   << ""
                                   << "" << std::optional(editable) << false << "Location not listed"
                                   << "No biography was included with this audition."
                                   << "\u2014" << true;
    // Being busy turns editing off and leaves the texts as they are. The two rows after it expect
    // the same from a view-only and from a missing production.
    QTest::newRow("busy") << "Hall"
                          << "Bio"
                          << "" << std::optional(editable) << true << "Hall"
                          << "Bio"
                          << "\u2014" << false;
    QTest::newRow("view only") << "Hall"
                               << "Bio"
                               << "" << std::optional(viewOnly) << false << "Hall"
                               << "Bio"
                               << "\u2014" << false;
    QTest::newRow("no production") << "Hall"
                                   << "Bio"
                                   << "" << std::optional<Production>() << false << "Hall"
                                   << "Bio"
                                   << "\u2014" << false;
}

void TstAppRoomViews::talentCard() {
    QFETCH(QString, location);
    QFETCH(QString, bio);
    QFETCH(QString, scheduled);
    QFETCH(std::optional<Production>, production);
    QFETCH(bool, busy);
    QFETCH(QString, shownLocation);
    QFETCH(QString, shownBio);
    QFETCH(QString, callTime);
    QFETCH(bool, edit);
    // named() fills in a role and a valid scheduled time; both are replaced below, the time by the
    // text of the row.
    Person person = named("a-1", "Ada", "Quill");
    person.role = QStringLiteral("Lead");
    person.location = location;
    person.bio = bio;
    person.scheduledTime = scheduled;
    const TalentViewLogic::Page page = TalentViewLogic::decide(person, production, busy);
    QVERIFY(page.hasPerson);
    QCOMPARE(page.name, QStringLiteral("Ada Quill"));
    QCOMPARE(page.role, QStringLiteral("Lead"));
    QCOMPARE(page.location, shownLocation);
    QCOMPARE(page.bio, shownBio);
    QCOMPARE(page.callTime, callTime);
    QCOMPARE(page.editEnabled, edit);
}

void TstAppRoomViews::talentWithoutPerson() {
    TalentViewLogic logic;
    // A null handed over for the person must give a page that says so, with an empty list of
    // actions, even though the production may be edited.
    const QVariantMap page = logic.page(QVariant::fromValue(nullptr), RecordVariant::map(editable), false);
    QCOMPARE(page.value("hasPerson").toBool(), false);
    QVERIFY(page.value("actions").toList().isEmpty());
    const QVariantMap shown =
        logic.page(RecordVariant::map(fixturePerson("a-scheduled")), RecordVariant::map(editable), false);
    QCOMPARE(shown.value("hasPerson").toBool(), true);
    // constFirst() needs a list that is not empty. A scheduled person has two actions, as
    // talentActions shows, and the first is checkIn.
    QCOMPARE(shown.value("actions").toList().constFirst().toMap().value("action").toString(),
             QStringLiteral("checkIn"));
}

// One of the page's two main buttons is primary at a time: recording until the evaluation may be saved.
void TstAppRoomViews::talentButtonRoles() {
    for (const bool savable : {false, true}) {
        const QString record = TalentViewLogic::buttonRole(QStringLiteral("recordTake"), savable);
        const QString save = TalentViewLogic::buttonRole(QStringLiteral("saveEvaluation"), savable);
        // The two roles are asked for separately, so the count catches both buttons, or neither,
        // being primary. With `savable` false the pair must be primary and secondary, with true
        // the other way round.
        QCOMPARE(QStringList({record, save}).count(QStringLiteral("primary")), 1);
        QCOMPARE(save == QStringLiteral("primary"), savable);
        QCOMPARE(savable ? record : save, QStringLiteral("secondary"));
    }
}

// --- the evaluation form ---

void TstAppRoomViews::evaluationTexts_data() {
    QTest::addColumn<int>("rating");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("starsName"); // what a screen reader says for the star of this rating
    // A rating of 0 means that no star is chosen yet: the caption asks for one and the star name
    // takes the plural, unlike the "1 star" of a rating of 1.
    QTest::newRow("nothing chosen") << 0 << ""
                                    << "Choose a rating"
                                    << "0 / 5,000"
                                    << "0 stars";
    // The space counts too: six letters, one space and six letters make 13.
    QTest::newRow("four stars") << 4 << "Strong reader"
                                << "4 of 5"
                                << "13 / 5,000"
                                << "4 stars";
    // Characters as a person counts them: one family emoji is one character.
    QTest::newRow("emoji") << 1 << emoji(3) << "1 of 5"
                           << "3 / 5,000"
                           << "1 star";
    // The count goes on past the limit instead of stopping at it, and is written without a
    // thousands separator, unlike the fixed "5,000" after it.
    QTest::newRow("over the limit") << 5 << emoji(5001) << "5 of 5"
                                    << "5001 / 5,000"
                                    << "5 stars";
}

void TstAppRoomViews::evaluationTexts() {
    QFETCH(int, rating);
    QFETCH(QString, notes);
    QFETCH(QString, caption);
    QFETCH(QString, counter);
    QFETCH(QString, starsName);
    QCOMPARE(EvaluationDraft::ratingCaption(rating), caption);
    QCOMPARE(EvaluationDraft::counter(notes), counter);
    QCOMPARE(EvaluationDraft::starsName(rating), starsName);
}

void TstAppRoomViews::evaluationSaveEnabled_data() {
    QTest::addColumn<int>("rating");
    // The number of emoji in the notes. 5,000 of them are 40,000 QChars, so a limit measured with
    // size() would wrongly refuse the "5,000 characters" row.
    QTest::addColumn<int>("characters");
    QTest::addColumn<QString>("productionId");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("enabled");
    // Notes do not make up for a missing rating, while the next row needs no notes at all.
    QTest::newRow("no star, with notes") << 0 << 12 << production << false << false;
    QTest::newRow("any star") << 1 << 0 << production << false << true;
    // The limit itself is still allowed; one character more, in the next row, is not.
    QTest::newRow("5,000 characters") << 5 << 5000 << production << false << true;
    QTest::newRow("5,001 characters") << 5 << 5001 << production << false << false;
    QTest::newRow("view only") << 3 << 10 << WorkspaceFixture::readOnly << false << false;
    QTest::newRow("no production") << 3 << 10 << QString() << false << false;
    QTest::newRow("busy") << 3 << 10 << production << true << false;
}

void TstAppRoomViews::evaluationSaveEnabled() {
    QFETCH(int, rating);
    QFETCH(int, characters);
    QFETCH(QString, productionId);
    QFETCH(bool, busy);
    QFETCH(bool, enabled);
    // Declared before the harness, so the store already starts at the fixed time.
    const FixedClock clock;
    StoreHarness harness;
    DudidirStore &store = harness.startSignedIn();
    store.setProductionId(productionId);
    store.setBusy(busy);
    // The production and the busy state were set before the draft existed, so it has to read them
    // from the store and cannot count on a change signal for them. Declared after the harness, the
    // draft is also destroyed before it.
    EvaluationDraft draft(&store, nullptr);
    draft.setPersonId(QStringLiteral("a-scheduled"));
    draft.setRating(rating);
    draft.setNotes(emoji(characters));
    QCOMPARE(draft.saveEnabled(), enabled);
    // The store's state moves the button with it.
    QSignalSpy spy(&draft, &EvaluationDraft::saveEnabledChanged);
    store.setBusy(!busy);
    QVERIFY(!spy.isEmpty());
}

void TstAppRoomViews::evaluationMadeFromTheForm() {
    // The strengths go in unsorted and the notes with spaces around them, to show which of the two
    // make() tidies up.
    const Evaluation first =
        EvaluationDraft::make(production, "a-1", 4, QStringLiteral("  keep spaces "), QStringLiteral("Hold"),
                              {QStringLiteral("Strong presence"), QStringLiteral("Great delivery")});
    // Sorted by text, so the order in which strengths were chosen does not reach the record.
    QCOMPARE(first.strengths, QStringList({"Great delivery", "Strong presence"}));
    // Notes are kept as typed; trimming them would change what the user wrote.
    QCOMPARE(first.notes, QStringLiteral("  keep spaces "));
    QCOMPARE(first.productionId, production);
    QCOMPARE(first.auditionId, QStringLiteral("a-1"));
    // A new evaluation has no server id. That absence is what evaluationsListed shows as "Saved
    // locally".
    QVERIFY(!first.serverId);
    // The id is a UUID in capitals without braces. QUuid's default text, lower case within braces,
    // would not match.
    QVERIFY(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(first.id)
            .hasMatch());
    // Same production, person and rating, and still another id: an evaluation is told apart by its
    // id, not by its content.
    const Evaluation second = EvaluationDraft::make(production, "a-1", 4, {}, QStringLiteral("Hold"), {});
    QVERIFY(second.id != first.id);
}

void TstAppRoomViews::evaluationsListed() {
    // One record without and one with a server id, for the two status texts below. Of the other
    // two, one differs in production and one in person, so each half of the selection is tested by
    // itself.
    Evaluation older("e-1", production, "a-1", 3, QString(), QStringLiteral("Hold"), {});
    Evaluation newer("e-2", production, "a-1", 5, QStringLiteral("Great"), QStringLiteral("Callback"), {});
    newer.serverId = QStringLiteral("srv-2");
    const Evaluation elsewhere("e-3", WorkspaceFixture::readOnly, "a-1", 4, {}, QStringLiteral("Pass"), {});
    const Evaluation someoneElse("e-4", production, "a-2", 4, {}, QStringLiteral("Pass"), {});
    const QList<Evaluation> listed =
        EvaluationDraft::saved({older, elsewhere, newer, someoneElse}, production, QStringLiteral("a-1"));
    // The two that match come back in reverse of the order they were given in: `older` went in
    // first and is listed last.
    QCOMPARE(listed, QList<Evaluation>({newer, older}));

    // The rating becomes that many stars and empty notes get a placeholder. Without a server id
    // the status ends with the recommendation.
    QCOMPARE(EvaluationDraft::row(older),
             (EvaluationDraft::Row{"\u2605\u2605\u2605", "No written notes", "Saved locally \u00B7 Hold"}));
    // Once there is a server id the status is the accepted text alone; the recommendation
    // "Callback" is no longer part of it.
    QCOMPARE(EvaluationDraft::row(newer),
             (EvaluationDraft::Row{"\u2605\u2605\u2605\u2605\u2605", "Great", "Accepted by ORV"}));
}

void TstAppRoomViews::evaluationFormEmptiesForAnotherPerson() {
    // No store is given: the form's fields and their reset have to work without one.
    EvaluationDraft draft(nullptr, nullptr);
    const auto fill = [&draft] {
        draft.setRating(4);
        draft.setNotes(QStringLiteral("Notes"));
        draft.setRecommendation(QStringLiteral("Hold"));
        draft.setStrength(QStringLiteral("Natural timing"), true);
    };
    // The first person shown keeps what was entered, and so does the same person shown again (after a room
    // action changed their other fields).
    fill();
    // Going from nobody to a-1 is not a change of person, so the values entered before it stay.
    // The second call repeats the id and must not clear them either.
    draft.setPersonId(QStringLiteral("a-1"));
    draft.setPersonId(QStringLiteral("a-1"));
    QCOMPARE(draft.rating(), 4);
    QCOMPARE(draft.strengths(), QStringList{"Natural timing"});

    // A different id clears the form, so that one person's rating and notes cannot be saved for
    // another. The recommendation goes back to "Consider", not to an empty text.
    draft.setPersonId(QStringLiteral("a-2"));
    QCOMPARE(draft.rating(), 0);
    QCOMPARE(draft.notes(), QString());
    QCOMPARE(draft.recommendation(), QStringLiteral("Consider"));
    QCOMPARE(draft.strengths(), QStringList());

    // Filled again, since the reset emptied it. Passing false takes out the one chosen strength.
    fill();
    draft.setStrength(QStringLiteral("Natural timing"), false);
    QCOMPARE(draft.strengths(), QStringList());
}

void TstAppRoomViews::evaluationSaved() {
    const FixedClock clock;
    StoreHarness harness;
    DudidirStore &store = harness.startSignedIn();
    EvaluationDraft draft(&store, nullptr);
    draft.setPersonId(QStringLiteral("a-scheduled"));
    draft.setRating(4);
    // Exactly at the limit, so the save must accept what the form allows, and every character has
    // to come back from the saved copy.
    draft.setNotes(emoji(5000));
    draft.setRecommendation(QStringLiteral("Callback"));
    draft.setStrength(QStringLiteral("Strong presence"), true);
    draft.setStrength(QStringLiteral("Great delivery"), true);
    QVERIFY(draft.saveEnabled());

    // Moved on after the store has started, so the lastOpenedAt checked below can only come from
    // saving and not from the start.
    Clock::set([] { return WorkspaceFixture::now + 30; });
    // Watches the list of saved evaluations: the card has to learn of the new one without being
    // loaded again.
    QSignalSpy listed(&draft, &EvaluationDraft::savedChanged);
    draft.save();
    QVERIFY(!store.error());
    QCOMPARE(store.notice(), QStringLiteral("Evaluation saved on this device"));
    QVERIFY(!listed.isEmpty());
    // The form keeps its values: a second press saves a second evaluation.
    draft.save();

    // The saved copy is read apart from the store. Comparing the two shows that what is on screen
    // is also what was kept.
    const std::optional<Workspace> saved = StoreHarness::saved();
    QVERIFY(saved);
    QCOMPARE(saved, store.workspace());
    QCOMPARE(saved->lastOpenedAt, WorkspaceFixture::now + 30);
    QCOMPARE(saved->evaluations.size(), 2);
    const Evaluation &first = saved->evaluations.at(0);
    QCOMPARE(first.auditionId, QStringLiteral("a-scheduled"));
    QCOMPARE(first.rating, 4);
    QCOMPARE(first.notes, emoji(5000));
    QCOMPARE(first.recommendation, QStringLiteral("Callback"));
    QCOMPARE(first.strengths, QStringList({"Great delivery", "Strong presence"}));
    // Both saves came from the same unchanged form, so each must have been given an id of its own.
    QVERIFY(first.id != saved->evaluations.at(1).id);
    // The workspace's operations can include other kinds, so the feedback ones are picked out
    // before they are counted.
    RecordList<Operation> feedback;
    for (const Operation &operation : saved->operations) {
        if (operation.kind == QLatin1String("feedback"))
            feedback.append(operation);
    }
    // One operation for each save, bound to its evaluation by entityId. It is pending: the save is
    // complete on the device while delivery is still to come.
    QCOMPARE(feedback.size(), 2);
    QCOMPARE(feedback.first().entityId, first.id);
    QCOMPARE(feedback.first().message, QStringLiteral("Saved on this device"));
    QCOMPARE(feedback.first().state, Delivery::pending);

    // Newest first, as the saved evaluations card lists them.
    const QVariantList rows = draft.property("saved").toList();
    QCOMPARE(rows.size(), 2);
    // The second evaluation was appended last in the workspace and must be the first row here.
    QCOMPARE(rows.first().toMap().value("id").toString(), saved->evaluations.at(1).id);
    QCOMPARE(rows.first().toMap().value("status").toString(),
             QStringLiteral("Saved locally \u00B7 Callback"));
}

void TstAppRoomViews::evaluationRefused_data() {
    // The key that evaluationRefused compares, not the name of the row. A key it does not know
    // would leave valid input in place, and the row would fail because the save succeeds.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("alert");
    // Taken from DudidirError, so these rows follow its wording. The text for stars and notes is
    // spelt out in its own rows.
    const QString expired = DudidirError::expired().errorDescription();
    const QString scope = DudidirError::scope().errorDescription();
    QTest::newRow("5,001 emoji") << "long notes"
                                 << "Choose 1\u20135 stars and keep notes under 5,000 characters.";
    QTest::newRow("no star") << "no star"
                             << "Choose 1\u20135 stars and keep notes under 5,000 characters.";
    QTest::newRow("view only") << "view only" << scope;
    QTest::newRow("public display") << "public display" << scope;
    QTest::newRow("off every roster") << "unknown person" << scope;
    QTest::newRow("offline access lapsed") << "lapsed" << expired;
    QTest::newRow("signed out") << "no workspace" << expired;
}

void TstAppRoomViews::evaluationRefused() {
    QFETCH(QString, situation);
    QFETCH(QString, alert);
    const FixedClock clock;
    Workspace workspace = WorkspaceFixture::workspace();
    // The public display has to be in the workspace before the store starts with it. The other
    // situations change the input, the clock or the store after that.
    if (situation == QLatin1String("public display"))
        workspace.publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
    StoreHarness harness;
    DudidirStore &store = harness.startSignedIn(workspace);
    // Taken before a situation can change the store, so it is the state that a refused save has to
    // leave behind.
    const std::optional<Workspace> before = store.workspace();

    // A valid evaluation to begin with. Each situation below spoils one thing about it or about
    // the store, so the alert can be traced to that cause.
    QString productionId = production;
    QString personId = QStringLiteral("a-scheduled");
    int rating = 3;
    QString notes = QStringLiteral("Fine");
    if (situation == QLatin1String("long notes"))
        notes = emoji(5001);
    else if (situation == QLatin1String("no star"))
        rating = 0;
    else if (situation == QLatin1String("view only"))
        productionId = WorkspaceFixture::readOnly, personId = QStringLiteral("r-1");
    else if (situation == QLatin1String("unknown person"))
        personId = QStringLiteral("a-nobody");
    else if (situation == QLatin1String("lapsed"))
        Clock::set([] { return WorkspaceFixture::now + 259201; });
    else if (situation == QLatin1String("no workspace"))
        store.setWorkspace(std::nullopt);

    // Calls the static save directly, past the form's saveEnabled, so the save itself has to
    // refuse. A disabled button is not the only guard.
    EvaluationDraft::save(store,
                          EvaluationDraft::make(productionId, personId, rating, notes, "Consider", {}));
    QCOMPARE(store.error(), std::optional<QString>(alert));
    // A refusal must not leave the notice of success standing beside the alert.
    QVERIFY(store.notice() != QStringLiteral("Evaluation saved on this device"));
    // In the "no workspace" row the test itself took the workspace away, so it can no longer equal
    // `before`.
    if (situation != QLatin1String("no workspace"))
        QCOMPARE(store.workspace(), before);
    // Dereferenced in each row, so a saved copy has to exist even after the store's workspace was
    // cleared, and it must hold no evaluation.
    QCOMPARE(StoreHarness::saved()->evaluations.size(), 0);
}

void TstAppRoomViews::evaluationNotSavedWhenTheVaultFails() {
    const FixedClock clock;
    StoreHarness harness;
    DudidirStore &store = harness.startSignedIn();
    const std::optional<Workspace> before = store.workspace();
    {
        // Keeps files too small for the vault to be written. The braces end the limit before the
        // checks that follow.
        const FileSizeLimit full(64);
        EvaluationDraft::save(store,
                              EvaluationDraft::make(production, "a-scheduled", 5, "Notes", "Hold", {}));
    }
    QVERIFY(store.error());
    // Some text has to reach the user; its wording is left open here, unlike in evaluationRefused.
    QVERIFY(!store.error()->isEmpty());
    // A failed write must leave the store as it was. Otherwise the page would list an evaluation
    // that is gone after the next start.
    QCOMPARE(store.workspace(), before);
    QCOMPARE(StoreHarness::saved(), before);
}

// --- the self check-in ---

void TstAppRoomViews::kioskSearch_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("empty") << "" << QStringList{};
    // One character short of the three a search needs, although "Ad" would match two of the
    // people.
    QTest::newRow("two characters") << "Ad" << QStringList{};
    // The spaces around it do not count towards the three characters, so this is still a search of
    // two.
    QTest::newRow("two characters between spaces") << "  Ad \t" << QStringList{};
    // Finds both Ada and Adam, without regard to capitals and in the order of the list.
    QTest::newRow("three characters") << "ada" << QStringList{"p-ada", "p-adam"};
    // Three spaces before three letters pass the length rule, but the search is the text as typed.
    QTest::newRow("spaces count in the match") << "   Ada" << QStringList{};
    // First and last name are searched as one text: "da q" runs over the space in "Ada Quill".
    QTest::newRow("across first and last name") << "da q" << QStringList{"p-ada"};
    QTest::newRow("capitals") << "QUILL" << QStringList{"p-ada"};
    // People who arrived, finished or did not come are never offered, whatever their name.
    QTest::newRow("arrived people hidden") << "Ben" << QStringList{};
    QTest::newRow("no match") << "Zed" << QStringList{};
}

void TstAppRoomViews::kioskSearch() {
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    // A check-in time in the past. Given to Ben Hart, whose status is still SCHEDULED, it makes
    // him someone who is waiting, so the status alone is not enough to decide who is offered.
    const QString earlier = formatInstant(WorkspaceFixture::now - 60);
    const RecordList<Person> people{
        named("p-ada", "Ada", "Quill"),
        named("p-ben-waiting", "Ben", "Hart", "SCHEDULED", earlier),
        named("p-ben-room", "Ben", "Row", "IN_PROGRESS", earlier),
        named("p-ben-done", "Ben", "Dunn", "COMPLETED", earlier),
        named("p-ben-noshow", "Ben", "Nash", "NO_SHOW"),
        named("p-adam", "Adam", "Stone"),
    };
    QCOMPARE(ids(KioskViewLogic::results(people, search)), found);
}

void TstAppRoomViews::kioskTexts() {
    QCOMPARE(KioskViewLogic::question(QStringLiteral("Ada Q.")), QStringLiteral("Check in as Ada Q.?"));
    // An empty name is put in as it is, without a fallback.
    QCOMPARE(KioskViewLogic::question(QString()), QStringLiteral("Check in as ?"));
    // The confirmation greets by first name, where the question uses the public name with its
    // initial.
    QCOMPARE(KioskViewLogic::confirmation(QStringLiteral("Ada")),
             QStringLiteral("You\u2019re checked in, Ada."));

    KioskViewLogic logic;
    Person ada = named("p-ada", "Ada", "Quill");
    // Not an instant, so the row shows a dash for the call time, as the talent card does.
    ada.scheduledTime = QStringLiteral("later today");
    // rows() returns its list inside a QVariant. value() gives an empty list when the type does
    // not fit, which the size check below would catch.
    const QList<KioskViewLogic::Result> rows =
        logic.rows(RecordVariant::handle(RecordList<Person>{ada}), QStringLiteral("ada"))
            .value<QList<KioskViewLogic::Result>>();
    QCOMPARE(rows.size(), 1);
    // The map carries the public name "Ada Q." and has no entry for the full last name, which
    // suits a screen that other guests can see.
    QCOMPARE(rows.first().map(),
             (QVariantMap{
                 {"id", "p-ada"}, {"publicName", "Ada Q."}, {"firstName", "Ada"}, {"callTime", "\u2014"}}));
}

void TstAppRoomViews::kioskScanEnabled_data() {
    QTest::addColumn<std::optional<Production>>("production");
    QTest::addColumn<bool>("prepared");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("enabled");
    // The one row that allows scanning. Each row below changes a single condition and must turn it
    // off.
    QTest::newRow("editable, prepared") << std::optional(editable) << true << false << true;
    QTest::newRow("view only") << std::optional(viewOnly) << true << false << false;
    QTest::newRow("busy") << std::optional(editable) << true << true << false;
    QTest::newRow("not prepared") << std::optional(editable) << false << false << false;
    QTest::newRow("no production") << std::optional<Production>() << true << false << false;
}

void TstAppRoomViews::kioskScanEnabled() {
    QFETCH(std::optional<Production>, production);
    QFETCH(bool, prepared);
    QFETCH(bool, busy);
    QFETCH(bool, enabled);
    // A copy, because the "not prepared" row resets preparedAt and the fixture's day is shared
    // with other tests.
    SessionDay day = fixtureDay();
    if (!prepared)
        day.preparedAt.reset();
    KioskViewLogic logic;
    // A missing production goes in as an invalid QVariant, not as an empty map.
    QCOMPARE(logic.scanEnabled(production ? QVariant(RecordVariant::map(*production)) : QVariant(),
                               RecordVariant::map(day), busy),
             enabled);
}

// --- the lobby board ---

void TstAppRoomViews::lobbyBoard_data() {
    QTest::addColumn<RecordList<Person>>("people");
    QTest::addColumn<QStringList>("inRoom");
    QTest::addColumn<QStringList>("checkedIn");
    // No people still gives a board, with two empty lists.
    QTest::newRow("empty day") << RecordList<Person>{} << QStringList{} << QStringList{};
    // The fixture's day also has people who are scheduled, done, no-show and absent; none of them
    // may appear. Names are cut to the first name and an initial.
    QTest::newRow("fixture: only the room and the waiting")
        << fixtureDay().people << QStringList{"First a-room L."} << QStringList{"First a-waiting L."};
    // Times compare as text: "09:…" sorts before "10:…"; equal times go by id.
    QTest::newRow("waiting by time, then id")
        << RecordList<Person>{named("c", "Cy", "Ode", "SCHEDULED", "2026-03-04T10:05:00Z"),
                              named("b", "Bo", "Ray", "SCHEDULED", "2026-03-04T10:00:00Z"),
                              named("a", "Al", "Fox", "SCHEDULED", "2026-03-04T10:05:00Z"),
                              named("d", "Di", "Yew", "SCHEDULED", "2026-03-04T09:59:00Z")}
        << QStringList{} << QStringList{"Di Y.", "Bo R.", "Al F.", "Cy O."};
    // The room keeps roster order: someone called in later is listed at their roster position.
    QTest::newRow("room in roster order")
        << RecordList<Person>{named("z", "Zoe", "Ash", "IN_PROGRESS", "2026-03-04T10:09:00Z"),
                              named("y", "Yan", "Bee", "SCHEDULED", "2026-03-04T10:01:00Z"),
                              named("x", "Xia", "Cole", "COMPLETED", "2026-03-04T10:00:00Z")}
        << QStringList{"Zoe A.", "Xia C."} << QStringList{"Yan B."};
}

void TstAppRoomViews::lobbyBoard() {
    QFETCH(RecordList<Person>, people);
    QFETCH(QStringList, inRoom);
    QFETCH(QStringList, checkedIn);
    // Reduces the entries to their shown names in order, so one comparison checks the selection,
    // the order and the shortening.
    const auto names = [](const QList<LobbyViewLogic::Entry> &entries) {
        QStringList out;
        for (const LobbyViewLogic::Entry &entry : entries)
            out.append(entry.name());
        return out;
    };
    const LobbyViewLogic::Board board = LobbyViewLogic::decide(people, editable);
    QCOMPARE(board.production, QStringLiteral("Harbour"));
    QCOMPARE(names(board.inRoom), inRoom);
    // In "waiting by time, then id" the list arrives as c, b, a, d. Di at 09:59 comes first and Bo
    // at 10:00 second; Al and Cy share 10:05, so id "a" goes ahead of "c".
    QCOMPARE(names(board.checkedIn), checkedIn);

    // QML's board from the store's handle: the same lines, each keyed by its person.
    LobbyViewLogic logic;
    // Without a production the board still needs a heading and takes a fallback title, while the
    // people are listed as before.
    const QVariantMap none = logic.board(RecordVariant::handle(people), QVariant::fromValue(nullptr));
    QCOMPARE(none.value("production").toString(), QStringLiteral("Voridez session"));
    // The entries are compared as a whole with those from decide(), so both ways in must agree on
    // more than the names.
    QCOMPARE(none.value("inRoom").value<QList<LobbyViewLogic::Entry>>(), board.inRoom);
    QCOMPARE(none.value("checkedIn").value<QList<LobbyViewLogic::Entry>>(), board.checkedIn);
    // Each entry has to lead back to a person of the list, by id and by the complete record it
    // points to. Equal names alone would not show that.
    for (const LobbyViewLogic::Entry &entry : board.checkedIn)
        QVERIFY(std::any_of(people.cbegin(), people.cend(), [&](const Person &person) {
            return person.id == entry.id && person == *entry.person;
        }));
}

// Supplies main() and runs the slots. The class has Q_OBJECT and lives in a .cpp file, so its
// generated moc code is included right here, after the class is known.
QTEST_MAIN(TstAppRoomViews)
#include "tst_app_room_views.moc"
