/*
 * Checks the decision code behind the office pages (sync queue, resolve sheet, profile, selects,
 * wrap, reports, script) without showing a view. Most slots are pure calls compared with expected
 * text, flags or lists, many of them fed from a table. Their records come from WorkspaceFixture or
 * the small builders below. Two slots hold state: queueModel drives one model through a chain of
 * edits and counts its signals, and resolveSheetWithoutStore walks a sheet through opening and
 * selecting. In those two the order of the steps matters, since each check rests on what came
 * before.
 */
#include "Instant.h"
#include "WorkspaceFixture.h"
#include "store/RecordVariant.h"
#include "views/ProfileViewLogic.h"
#include "views/ReportsViewLogic.h"
#include "views/ResolveSheet.h"
#include "views/ScriptViewLogic.h"
#include "views/SelectsViewLogic.h"
#include "views/SyncQueueModel.h"
#include "views/SyncViewLogic.h"
#include "views/Tone.h"
#include "views/WrapViewLogic.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using WorkspaceFixture::operation;

const QString production = WorkspaceFixture::production;

// Builds a person without status or documents, so a test sets only what it is about. The role is
// empty unless given, and the scheduled time comes from the fixture's fixed moment rather than the
// clock, which keeps the records the same on every run.
Person named(const QString &id, const QString &first, const QString &last, const QString &role = {}) {
    Person person(id, first, last, role);
    person.scheduledTime = formatInstant(WorkspaceFixture::now);
    return person;
}

// An operation in the attention state, for the person a-waiting. writeStarted has three states:
// true, false, or empty when it is not known whether the write began. The resolvable table depends
// on all three.
Operation attention(const QString &kind, std::optional<bool> writeStarted) {
    Operation queued = operation(QStringLiteral("a-waiting"), kind, 1, Delivery::attention);
    queued.writeStarted = writeStarted;
    return queued;
}

// The id joins audition and rating: rated("a-1", 5, "") gets "e-a-15". Two ratings of one person
// therefore have different ids as long as the ratings differ; the same rating twice would repeat
// an id. The production defaults to the fixture's, so only the row about another production has to
// name one.
Evaluation rated(const QString &audition, int rating, const QString &recommendation,
                 const QString &productionId = WorkspaceFixture::production) {
    return Evaluation(QStringLiteral("e-") + audition + QString::number(rating), productionId, audition,
                      rating, {}, recommendation, {});
}

} // namespace

// The decisions of the sync page and its resolve sheet, the profile page, the selects, wrap, reports and
// script pages, as tables.
class TstAppOfficeViews : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with operationTitle by the _data suffix: it runs first, then the
    // test runs once per row. Values are streamed in column order, and the names and types here
    // must match the QFETCH lines, or the fetch fails when the test runs.
    void operationTitle_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("audition");
        QTest::addColumn<QString>("productionId");
        QTest::addColumn<bool>("hasWorkspace");
        QTest::addColumn<QString>("title");

        // A title is the person's name, a middle dot and a label for the kind. These rows pin one
        // label per known kind. Further down, a kind without a label shows its raw text
        // ("archive"), and a person who cannot be found becomes "Talent".
        QTest::newRow("check-in") << "checkIn"
                                  << "a-waiting" << production << true << "First a-waiting Last · Check-in";
        QTest::newRow("start") << "start"
                               << "a-room" << production << true << "First a-room Last · Start audition";
        QTest::newRow("done") << "done"
                              << "a-room" << production << true << "First a-room Last · Finish audition";
        QTest::newRow("sign out") << "signOut"
                                  << "a-done" << production << true << "First a-done Last · Sign out";
        QTest::newRow("no-show") << "noShow"
                                 << "a-noshow" << production << true << "First a-noshow Last · No-show";
        QTest::newRow("evaluation") << "feedback"
                                    << "a-done" << production << true << "First a-done Last · Evaluation";
        QTest::newRow("take") << "take"
                              << "a-done" << production << true << "First a-done Last · Recording";
        QTest::newRow("unknown kind, nobody") << "archive"
                                              << "x-9" << production << true << "Talent · archive";
        // The person is looked up on the days of the operation's own production only.
        QTest::newRow("other production's day") << "take"
                                                << "r-1" << production << true << "Talent · Recording";
        // The same person r-1 as in the row before, now with the production whose day lists them:
        // the name is found. Together the two rows show that the production id decides the lookup,
        // not just the person's id.
        QTest::newRow("read-only production")
            << "take"
            << "r-1" << WorkspaceFixture::readOnly << true << "First r-1 Last · Recording";
        // a-done is in the names passed in, as the rows above show, yet the title falls back to
        // "Talent": without a workspace the names are not used even when they are there.
        QTest::newRow("no workspace") << "take"
                                      << "a-done" << production << false << "Talent · Recording";
    }
    void operationTitle() {
        QFETCH(QString, kind);
        QFETCH(QString, audition);
        QFETCH(QString, productionId);
        QFETCH(bool, hasWorkspace);
        Operation queued = operation(audition, kind, 1);
        // Replaces the production that the fixture's builder set, so a row can place the operation
        // in any production while keeping its person and kind.
        queued.productionId = productionId;
        QFETCH(QString, title);
        QCOMPARE(SyncViewLogic::title(queued, hasWorkspace, TalentNames(WorkspaceFixture::workspace().days)),
                 title);
    }

    // A change that names nobody differently is told at once; anything that could rename someone is not.
    void talentNamedAlike_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("alike");
        QTest::newRow("a check-in") << "check-in" << true;
        QTest::newRow("a copy of every roster") << "copy" << true;
        QTest::newRow("a renaming") << "rename" << false;
        QTest::newRow("another person in a place") << "replace" << false;
        QTest::newRow("a person added") << "add" << false;
        QTest::newRow("a day moved to another production") << "production" << false;
        QTest::newRow("a day removed") << "remove day" << false;
    }
    // Starts from two equal lists, applies one named change to the second, and asks whether the
    // pair is told alike.
    void talentNamedAlike() {
        QFETCH(QString, change);
        QFETCH(bool, alike);
        const QList<SessionDay> before = WorkspaceFixture::workspace().days;
        // The copy may share its data with before until it is written to; the non-const first()
        // below detaches it, so edits to after leave before as it was. Without two independent
        // lists every comparison would be of a list with itself.
        QList<SessionDay> after = before;
        // Refers into the roster of the copied first day. The branch that appends a person may
        // move that roster's storage, so this reference must not be used after the chain of
        // branches.
        Person &first = after.first().people.first();
        if (change == "check-in")
            first.status = QStringLiteral("CHECKED_IN");
        else if (change == "copy")
            for (SessionDay &day : after)
                day.people = RecordList<Person>(day.people.cbegin(), day.people.cend());
        else if (change == "rename")
            first.lastName += QStringLiteral("-Okafor");
        else if (change == "replace")
            first.id = QStringLiteral("a-new");
        else if (change == "add")
            after.first().people.append(WorkspaceFixture::person(QStringLiteral("a-new")));
        else if (change == "production")
            after.first().productionId = QStringLiteral("p-other");
        else
            after.removeLast();
        // The copy case rebuilds each roster with the same people, so the answer has to come from
        // comparing contents and not only from shared storage. The check-in case changes a status,
        // which is no part of a name.
        QCOMPARE(TalentNames::nameAlike(before, after), alike);
        // Whenever they are told alike, they name alike.
        if (alike)
            QVERIFY(TalentNames(before) == TalentNames(after));
    }

    // Checks the finished row of single operations: production name, message, symbol, badge and
    // tone. It calls the logic directly, with no model between.
    void operationRows() {
        const Workspace workspace = WorkspaceFixture::workspace();
        const TalentNames names(workspace.days);
        // Fixes the names and productions, so that a check varies only the operation and whether
        // there is a workspace.
        const auto row = [&](const Operation &queued, bool hasWorkspace = true) {
            return SyncViewLogic::row(queued, hasWorkspace, names, workspace.productions);
        };
        Operation pending = operation(QStringLiteral("a-waiting"), QStringLiteral("checkIn"), 1);
        Operation sending =
            operation(QStringLiteral("a-room"), QStringLiteral("start"), 2, Delivery::sending);
        Operation failed = attention(QStringLiteral("feedback"), true);
        Operation accepted =
            operation(QStringLiteral("a-done"), QStringLiteral("take"), 4, Delivery::accepted);
        Operation elsewhere = operation(QStringLiteral("a-done"), QStringLiteral("done"), 5);
        // No production in the fixture has this id, so the row shows the stand-by name "Saved
        // production" instead of an empty one.
        elsewhere.productionId = QStringLiteral("p-gone");

        QCOMPARE(row(elsewhere).production, "Saved production");
        QCOMPARE(row(pending).production, "Harbour");
        QCOMPARE(row(pending).message, "Saved on this device");
        QCOMPARE(row(pending).id, pending.id);

        // Folds four fields into one string, so a single comparison covers the whole look of a
        // row. The last word is "verify" when the row asks for attention and "-" when it does not.
        const auto look = [](const SyncViewLogic::Row &row) {
            return QStringList{row.symbol, row.badge, row.badgeTone, row.attention ? "verify" : "-"}.join(
                ' ');
        };
        QCOMPARE(look(row(pending)), "person.badge.clock On this device green -");
        // Sending looks exactly like pending: until ORV has accepted the operation, the badge
        // still says the work is on this device. Only attention and accepted change the badge, and
        // only attention changes the tone.
        QCOMPARE(look(row(sending)), "person.badge.clock On this device green -");
        QCOMPARE(look(row(failed)), "text.bubble Needs attention orange verify");
        QCOMPARE(look(row(accepted)), "film Accepted by ORV green -");

        // Without a workspace nothing is named.
        QCOMPARE(row(pending, false).production, "Saved production");
        QCOMPARE(row(pending, false).title, "Talent \u00B7 Check-in");
    }

    // The page's queue follows each new queue by the row: the most recently queued first, one changed
    // operation one changed row, a new one an inserted row, the resolve rows likewise; never a reset.
    void queueModel() {
        // The test edits this workspace step by step and hands its lists to the model again after
        // each edit. The edits add up, so later steps see the earlier ones.
        Workspace workspace = WorkspaceFixture::workspace();
        Operation pending = operation(QStringLiteral("a-waiting"), QStringLiteral("checkIn"), 1);
        Operation failed = attention(QStringLiteral("feedback"), true);
        Operation accepted =
            operation(QStringLiteral("a-done"), QStringLiteral("take"), 4, Delivery::accepted);
        Operation elsewhere = operation(QStringLiteral("a-done"), QStringLiteral("done"), 5);
        elsewhere.productionId = QStringLiteral("p-gone");
        // The position in this list is used below: index 0 is the check-in, index 1 the
        // interrupted evaluation. The model shows them the other way round, so with the last one
        // left out, index 0 is row 2 and index 1 is row 1.
        workspace.operations = {pending, failed, accepted, elsewhere};

        SyncQueueModel model;
        model.setHasWorkspace(true);
        model.setProductions(workspace.productions);
        model.setDays(workspace.days);
        model.setOperations(workspace.operations);
        // A second model, owned by the first one's side of the interface, holding only the
        // operations that can be resolved. It gets no setters of its own here: it follows whatever
        // the queue model is given.
        SyncResolveModel &resolve = *model.resolveRows();
        // Reads one field of a row through the model's data(), where a row is a single map under
        // the first user role. Reading is not neutral in this test: it makes the row, and the
        // signal counts below depend on which rows have been read.
        const auto shown = [](const QAbstractItemModel &rows, int row, const char *field) {
            return rows.data(rows.index(row, 0), Qt::UserRole + 1).toMap().value(field).toString();
        };
        // The operation of a production no longer listed has no row.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(shown(model, 0, "id"), accepted.id);
        QCOMPARE(shown(model, 2, "id"), pending.id);
        QCOMPARE(shown(model, 2, "title"), "First a-waiting Last \u00B7 Check-in");
        QCOMPARE(resolve.rowCount(), 1);
        QCOMPARE(shown(resolve, 0, "label"),
                 "Resolve interrupted evaluation for First a-waiting Last \u00B7 Evaluation\u2026");

        // The spies are set up after the first fill, so the counts below cover only the updates.
        // The checks above have already read rows 0 and 2 of the queue, but not row 1.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy resolveResets(&resolve, &QAbstractItemModel::modelReset);
        QSignalSpy resolveRemovals(&resolve, &QAbstractItemModel::rowsRemoved);

        // Delivered: its row alone changes.
        workspace.operations[0].state = Delivery::accepted;
        workspace.operations[0].message = QStringLiteral("Accepted by ORV");
        model.setOperations(workspace.operations);
        QCOMPARE(changes.size(), 1);
        // dataChanged carries the first and last changed index. Both are row 2, so the signal
        // covers the check-in alone and not the rows above it. It is signalled because that row
        // was read before the spies were set.
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 2);
        QCOMPARE(changes.first().at(1).toModelIndex().row(), 2);
        QCOMPARE(shown(model, 2, "badge"), "Accepted by ORV");

        // Queued: one row on top.
        const Operation later = operation(QStringLiteral("a-room"), QStringLiteral("start"), 6);
        workspace.operations.append(later);
        model.setOperations(workspace.operations);
        QCOMPARE(inserts.size(), 1);
        // rowsInserted carries the parent, the first row and the last row. First and last are both
        // 0: one new row on top, which pushes the others down by one, so the check-in is now row 3
        // and the evaluation row 2.
        QCOMPARE(inserts.first().at(1).toInt(), 0);
        QCOMPARE(inserts.first().at(2).toInt(), 0);
        QCOMPARE(shown(model, 0, "id"), later.id);
        QCOMPARE(model.rowCount(), 4);

        // Verified again: no longer resolvable, its resolve row goes. No view has read its row (rows are made
        // as views read them): nothing is signalled, and the row reads as the operation now stands.
        workspace.operations[1].state = Delivery::pending;
        workspace.operations[1].message = QStringLiteral("Verifying with ORV");
        model.setOperations(workspace.operations);
        QCOMPARE(resolveRemovals.size(), 1);
        QCOMPARE(resolve.rowCount(), 0);
        // Still 1, the count left by the delivery step: the changed evaluation at row 2 had not
        // been read, so it adds nothing. The next line reads it for the first time.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(shown(model, 2, "message"), "Verifying with ORV");
        // Read once, it is signalled when it changes again.
        workspace.operations[1].message = QStringLiteral("Sending to ORV");
        model.setOperations(workspace.operations);
        // The read just above made the row, so this second change of the same operation is
        // signalled and the count goes from 1 to 2.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().at(0).toModelIndex().row(), 2);
        QCOMPARE(shown(model, 2, "message"), "Sending to ORV");

        // A day that names someone else renames their rows only; a check-in renames nobody. (The days are
        // changed as the store changes them: a copy, never the list the model holds.)
        const auto change = [&](const std::function<void(Person &)> &edit) {
            RecordList<Person> &people = workspace.days.first().people;
            for (qsizetype at = 0; at < people.size(); ++at) {
                if (people.at(at).id == QLatin1String("a-room"))
                    edit(people[at]);
            }
            model.setDays(workspace.days);
        };
        change([](Person &person) { person.firstName = QStringLiteral("Lena"); });
        // The count goes from 2 to 3: of the four rows only the one for a-room, at row 0, has a
        // new title. Its title was not asked for before, but the row itself was made when its id
        // was read.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(shown(model, 0, "title"), "Lena Last \u00B7 Start audition");
        change([](Person &person) { person.checkinTime = QStringLiteral("2026-03-04T09:00:00Z"); });
        // Still 3. A check-in time is no part of a name, so new days alone do not make the rows
        // change.
        QCOMPARE(changes.size(), 3);

        // Checked last so that it covers all the steps above. A reset would make a view drop its
        // rows and build them again, which the row-by-row updates are there to avoid.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(resolveResets.size(), 0);
    }

    // An operation can be resolved only if three things hold together: it needs attention, its
    // write is known to have started, and it is an evaluation or a recording. Each row with an
    // empty label breaks exactly one of these.
    void resolvable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("writeStarted"); // -1 none, 0 false, 1 true
        QTest::addColumn<QString>("label");

        QTest::newRow("evaluation")
            << "feedback" << int(Delivery::attention) << 1
            << "Resolve interrupted evaluation for First a-waiting Last · Evaluation…";
        QTest::newRow("take") << "take" << int(Delivery::attention) << 1
                              << "Resolve interrupted recording upload for First a-waiting Last · Recording…";
        QTest::newRow("write not started") << "feedback" << int(Delivery::attention) << 0 << "";
        QTest::newRow("write unknown") << "take" << int(Delivery::attention) << -1 << "";
        QTest::newRow("check-in") << "checkIn" << int(Delivery::attention) << 1 << "";
        QTest::newRow("pending") << "feedback" << int(Delivery::pending) << 1 << "";
        QTest::newRow("sending") << "take" << int(Delivery::sending) << 1 << "";
        QTest::newRow("accepted") << "feedback" << int(Delivery::accepted) << 1 << "";
    }
    void resolvable() {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(int, writeStarted);
        QFETCH(QString, label);
        Operation queued =
            attention(kind, writeStarted < 0 ? std::nullopt : std::optional(writeStarted == 1));
        // Overrides the attention state set by the helper, so the rows for pending, sending and
        // accepted differ from the resolvable one in their state alone. The enum travels through
        // the table as an int and is cast back here.
        queued.state = Delivery(state);
        // An empty label in the table stands for "not resolvable", so no separate flag column is
        // needed. The label itself is compared only for operations that can be resolved.
        QCOMPARE(SyncViewLogic::resolvable(queued), !label.isEmpty());

        if (!label.isEmpty())
            QCOMPARE(
                SyncViewLogic::resolveLabel(queued, true, TalentNames(WorkspaceFixture::workspace().days)),
                label);
    }

    // Each of the four flags disables the button on its own. Only syncing also changes the title;
    // busy, paused and rehearsal leave the usual text on a disabled button.
    void syncButton_data() {
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("rehearsal");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("title");

        QTest::newRow("idle") << false << false << false << false << true << "Sync with ORV";
        QTest::newRow("syncing") << true << false << false << false << false << "Reconciling…";
        QTest::newRow("busy") << false << true << false << false << false << "Sync with ORV";
        QTest::newRow("paused") << false << false << true << false << false << "Sync with ORV";
        QTest::newRow("rehearsal") << false << false << false << true << false << "Sync with ORV";
    }
    void syncButton() {
        QFETCH(bool, syncing);
        QFETCH(bool, busy);
        QFETCH(bool, paused);
        QFETCH(bool, rehearsal);
        QFETCH(bool, enabled);
        QFETCH(QString, title);
        const SyncViewLogic logic;
        QCOMPARE(logic.syncEnabled(syncing, busy, paused, rehearsal), enabled);
        QCOMPARE(logic.syncTitle(syncing), title);
    }

    // A choice shows its time and the last eight characters of its id: "fb-0123456789abcdef" ends
    // in "89abcdef". An id of eight characters or fewer is shown whole, as "12345678" and "fb-9"
    // are.
    void resolveChoices_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::newRow("long id") << "fb-0123456789abcdef"
                                 << "2026-03-04T09:55:00Z · 89abcdef";
        QTest::newRow("eight") << "12345678"
                               << "2026-03-04T09:55:00Z · 12345678";
        QTest::newRow("short id") << "fb-9"
                                  << "2026-03-04T09:55:00Z · fb-9";
    }
    void resolveChoices() {
        QFETCH(QString, id);
        QFETCH(QString, label);
        QCOMPARE(ResolveSheet::choiceLabel({id, QStringLiteral("2026-03-04T09:55:00Z")}), label);
    }

    // The offer for "no match" shows only for an evaluation whose loading has ended without
    // choices and without a problem. Each of the other rows changes one input from the first row
    // and hides it.
    void resolveNoMatch_data() {
        QTest::addColumn<bool>("hasChoices");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasProblem");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shows");
        QTest::newRow("evaluation, nothing found") << false << false << false << "feedback" << true;
        QTest::newRow("still loading") << false << true << false << "feedback" << false;
        QTest::newRow("failed") << false << false << true << "feedback" << false;
        QTest::newRow("choices") << true << false << false << "feedback" << false;
        QTest::newRow("take") << false << false << false << "take" << false;
    }
    void resolveNoMatch() {
        QFETCH(bool, hasChoices);
        QFETCH(bool, loading);
        QFETCH(bool, hasProblem);
        QFETCH(QString, kind);
        QFETCH(bool, shows);
        QCOMPARE(ResolveSheet::showsNoMatch(hasChoices, loading, hasProblem, kind), shows);
    }

    void resolveSheetWithoutStore() {
        // A take has nothing to load: the sheet is ready at once, and only the separate copy is offered.
        ResolveSheet sheet(nullptr, nullptr);
        // The kind must be set before open(), because it decides whether there is anything to
        // load. With a take, open() can finish even though both pointers given to the sheet are
        // null.
        sheet.setKind(QStringLiteral("take"));
        // The sheet counts as loading from the start, before open() is called, so it does not
        // claim an empty result it has not looked for yet.
        QVERIFY(sheet.loading());
        sheet.open();
        QVERIFY(!sheet.loading());
        QVERIFY(!sheet.showsNoMatch());
        QVERIFY(!sheet.canUseSelected());
        sheet.setSelected(QStringLiteral("fb-1"));
        QCOMPARE(sheet.selected(), QVariant("fb-1"));
        QVERIFY(sheet.canUseSelected());
        // A null from QML can arrive as a QVariant holding nullptr rather than as an invalid
        // QVariant. It has to count as no selection, so the button goes off again.
        sheet.setSelected(QVariant::fromValue(nullptr));
        QVERIFY(!sheet.canUseSelected());
    }

    void profileOpening() {
        Profile saved;
        saved.firstName = QStringLiteral("Mara");
        saved.lastName = QStringLiteral("Lind");
        Profile draft = saved;
        draft.firstName = QStringLiteral("Marah");
        // The draft comes before the saved profile, so unsent edits survive leaving the page.
        // Without a draft the saved profile opens, and without either an empty one.
        QCOMPARE(ProfileViewLogic::opening(draft, saved), draft);
        QCOMPARE(ProfileViewLogic::opening(std::nullopt, saved), saved);
        QCOMPARE(ProfileViewLogic::opening(std::nullopt, std::nullopt), Profile());

        const ProfileViewLogic logic;
        QCOMPARE(logic.openingDraft(RecordVariant::map(draft), RecordVariant::map(saved)).value("firstName"),
                 "Marah");
        // Reset takes the saved profile, never the draft.
        QCOMPARE(logic.resetDraft(RecordVariant::map(saved)).value("firstName"), "Mara");
        // With no saved profile, reset gives a draft with empty fields instead of failing on the
        // null.
        QCOMPARE(logic.resetDraft(QVariant::fromValue(nullptr)).value("firstName"), "");
        QCOMPARE(logic.status(true), "Draft saved locally \u00B7 not yet accepted by ORV");
        QCOMPARE(logic.status(false), "Only changed fields are sent.");
        QCOMPARE(logic.badge(true), "Local rehearsal");
        QCOMPARE(logic.badge(false), "ORV");
        QCOMPARE(ProfileViewLogic::fields("personal").size(), 6);
        QCOMPARE(ProfileViewLogic::fields("emergency").at(2),
                 (ProfileViewLogic::Field{QStringLiteral("Phone"), QStringLiteral("emergencyContactPhone")}));
    }

    void profileInitials_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("name");
        // The initials keep the case as typed: "mara" gives "m", not "M".
        QTest::newRow("both") << "mara"
                              << "Lind"
                              << "mL"
                              << "mara Lind";
        // A missing part leaves no trace: the name is "Lind" without a leading space.
        QTest::newRow("no first name") << ""
                                       << "Lind"
                                       << "L"
                                       << "Lind";
        QTest::newRow("neither") << ""
                                 << ""
                                 << ""
                                 << "";
        // A first character is what a reader sees as one.
        QTest::newRow("accent") << "E\u0301mile"
                                << "Zola"
                                << "E\u0301Z"
                                << "E\u0301mile Zola";
    }
    void profileInitials() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initials);
        QFETCH(QString, name);
        const ProfileViewLogic logic;
        const QVariantMap draft{{"firstName", first}, {"lastName", last}};
        QCOMPARE(logic.initials(draft), initials);
        QCOMPARE(logic.name(draft), name);
    }

    // Sign-out is allowed only when nothing is recording, busy or syncing; each of the three
    // blocks it alone.
    void profileSignOut_data() {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("idle") << false << false << false << true;
        QTest::newRow("recording") << true << false << false << false;
        QTest::newRow("busy") << false << true << false << false;
        QTest::newRow("syncing") << false << false << true << false;
    }
    void profileSignOut() {
        QFETCH(bool, recording);
        QFETCH(bool, busy);
        QFETCH(bool, syncing);
        QFETCH(bool, enabled);
        QCOMPARE(ProfileViewLogic().signOutEnabled(recording, busy, syncing), enabled);
    }

    void shortlist_data() {
        QTest::addColumn<QList<Evaluation>>("evaluations");
        QTest::addColumn<QStringList>("shortlisted");

        const QString a = QStringLiteral("a-1");
        const QString b = QStringLiteral("a-2");
        QTest::newRow("none") << QList<Evaluation>{} << QStringList{};
        // Four stars are enough whatever the recommendation says, even "Pass".
        QTest::newRow("four stars") << QList{rated(a, 4, "Pass")} << QStringList{a};
        // With several evaluations of one person the later one in the list decides. Here 5 then 2
        // keeps the person out, and in the next row 2 then 4 lets them in; an average would give
        // 3.5 and 3, the wrong way round for both.
        QTest::newRow("five then two") << QList{rated(a, 5, ""), rated(a, 2, "Consider")} << QStringList{};
        QTest::newRow("two then four") << QList{rated(a, 2, ""), rated(a, 4, "")} << QStringList{a};
        // Below four stars the recommendation decides: "Callback" and "Hold" count, "Consider"
        // does not. The text is matched exactly, so the lower-case "callback" two rows down fails.
        QTest::newRow("three with Callback") << QList{rated(a, 3, "Callback")} << QStringList{a};
        QTest::newRow("three with Hold") << QList{rated(a, 3, "Hold")} << QStringList{a};
        QTest::newRow("three, lower-case callback") << QList{rated(a, 3, "callback")} << QStringList{};
        QTest::newRow("three with Consider") << QList{rated(a, 3, "Consider")} << QStringList{};
        QTest::newRow("another production")
            << QList{rated(a, 5, "", QStringLiteral("p-other"))} << QStringList{};
        // The evaluations name a-2 first, but the result follows the roster, a-1 then a-2. Someone
        // evaluated who is not on the roster is left out, as the next row shows.
        QTest::newRow("roster order") << QList{rated(b, 5, ""), rated(a, 4, "")} << QStringList{a, b};
        QTest::newRow("nobody on the roster") << QList{rated(QStringLiteral("x-9"), 5, "")} << QStringList{};
    }
    void shortlist() {
        QFETCH(QList<Evaluation>, evaluations);
        QFETCH(QStringList, shortlisted);
        const RecordList<Person> people{named("a-1", "Ana", "Ruiz"), named("a-2", "Ben", "Ode")};
        QCOMPARE(SelectsViewLogic::shortlist(evaluations, production, people), shortlisted);
    }

    void favorites() {
        Take twelve(QStringLiteral("t-1"), production, QStringLiteral("a-1"), QStringLiteral("Ana Ruiz"),
                    QStringLiteral("Lead"), 12, 30, {}, {});
        twelve.favorite = true;
        Take plain = twelve;
        plain.id = QStringLiteral("t-2");
        plain.favorite = false;
        QCOMPARE(SelectsViewLogic::favoriteLabel(twelve), "Ana Ruiz \u00B7 Take 12");
        // A large take number is written without a thousands separator, 1200 and not 1,200,
        // whatever the locale. The change also carries over to the list below.
        twelve.number = 1200;
        QCOMPARE(SelectsViewLogic::favoriteLabel(twelve), "Ana Ruiz \u00B7 Take 1200");
        // Goes through the call that takes and returns variants, the form a view uses. Of the two
        // takes only the favourite comes back.
        const auto shown = SelectsViewLogic()
                               .favorites(RecordVariant::handle(RecordList<Take>{plain, twelve}))
                               .value<QList<SelectsViewLogic::Favorite>>();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().map(), QVariantMap({{"id", "t-1"}, {"label", "Ana Ruiz \u00B7 Take 1200"}}));
    }

    void wrap_data() {
        QTest::addColumn<bool>("withDay");
        QTest::addColumn<bool>("rehearsal");
        QTest::addColumn<QStringList>("figures");

        // The fixture day: one of each state, and one off the roster (scheduled).
        QTest::newRow("fixture day") << true << false
                                     << QStringList{"1/6", "3", "7",
                                                    "2 people still checked in or in the room",
                                                    "Connect to confirm which items ORV accepted."};
        QTest::newRow("no day") << false << false
                                << QStringList{"0/0", "3", "7", "0 people still checked in or in the room",
                                               "Connect to confirm which items ORV accepted."};
        QTest::newRow("rehearsal") << true << true
                                   << QStringList{"1/6", "3", "7", "2 people still checked in or in the room",
                                                  "Rehearsal work stays on this device."};
    }
    void wrap() {
        QFETCH(bool, withDay);
        QFETCH(bool, rehearsal);
        QFETCH(QStringList, figures);
        const RecordList<Person> people =
            withDay ? WorkspaceFixture::workspace().days.first().people : RecordList<Person>{};
        const WrapViewLogic::Wrap wrap = WrapViewLogic::decide(people, 3, 7, rehearsal);
        QCOMPARE((QStringList{wrap.finished, wrap.takes, wrap.awaiting, wrap.arrivals, wrap.reconcile}),
                 figures);
    }

    void arrivals() {
        // Twelve people, three of them in the room.
        RecordList<Person> people;
        // Indexes 0 to 2 are in the room and 3 to 4 are no-shows. The other seven keep the status
        // they were built with and count as scheduled: 3 + 2 + 7 = 12.
        for (int index = 0; index < 12; ++index) {
            Person person = named(QStringLiteral("p-%1").arg(index), "A", "B");
            if (index < 3)
                person.status = QStringLiteral("IN_PROGRESS");
            else if (index < 5)
                person.status = QStringLiteral("NO_SHOW");
            people.append(person);
        }
        const auto describe = [](const QList<ReportsViewLogic::ArrivalLine> &lines) {
            QStringList out;
            for (const auto &line : lines)
                out.append(QStringLiteral("%1 %2/%3 %4")
                               .arg(line.label)
                               .arg(line.count)
                               .arg(line.total)
                               .arg(line.tone));
            return out;
        };
        // The five lines come in a fixed order, and a state nobody is in still has its line with
        // 0. The tone belongs to the state, not the count: "In room" keeps its accent tone when
        // empty. The total of one for an empty roster keeps count divided by total defined.
        QCOMPARE(describe(ReportsViewLogic::arrivals(people)),
                 (QStringList{"Scheduled 7/12 green", "Checked in 0/12 green", "In room 3/12 accent",
                              "Done 0/12 green", "No-show 2/12 green"}));
        // Nobody: every state still shows, against a total of one.
        QCOMPARE(describe(ReportsViewLogic::arrivals(RecordList<Person>{})),
                 (QStringList{"Scheduled 0/1 green", "Checked in 0/1 green", "In room 0/1 accent",
                              "Done 0/1 green", "No-show 0/1 green"}));
    }

    void roles_data() {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // Equal roles are counted together and the lines are sorted by role, not by count or first
        // appearance. The word "talent" stays the same for one and for more.
        QTest::newRow("counted") << QStringList{"Lead", "Chorus", "Lead"}
                                 << QStringList{"Chorus: 1 talent", "Lead: 2 talent"};
        QTest::newRow("case apart, capitals first")
            << QStringList{"lead", "Lead", "Zed"}
            << QStringList{"Lead: 1 talent", "Zed: 1 talent", "lead: 1 talent"};
        QTest::newRow("empty role first")
            << QStringList{"Lead", ""} << QStringList{": 1 talent", "Lead: 1 talent"};
        // Code point order, not UTF-16 order: U+FF21 sorts before U+1F600 although its UTF-16 unit is larger.
        QTest::newRow("beyond the basic plane")
            << QStringList{"\U0001F600", "\uFF21"} << QStringList{"\uFF21: 1 talent", "\U0001F600: 1 talent"};
    }
    void roles() {
        QFETCH(QStringList, roles);
        QFETCH(QStringList, lines);
        RecordList<Person> people;
        for (const QString &role : roles)
            people.append(named(QStringLiteral("p-%1").arg(people.size()), "A", "B", role));
        QStringList shown;
        for (const auto &line : ReportsViewLogic::roles(people))
            shown.append(line.role + QStringLiteral(": ") + line.count);
        QCOMPARE(shown, lines);
    }

    void script() {
        Person ana = named("a-1", "Ana", "Ruiz", "Lead");
        Person ben = named("a-2", "Ben", "Ode", "Chorus");
        ben.sides = QStringLiteral("BEN: Again.");
        ben.documents =
            QList{SavedDocument(QStringLiteral("d-1"), QStringLiteral("Sides"), QStringLiteral("s.pdf"))};
        // The picker starts with an entry that has no id, the prompt, so two people make three
        // entries and a person's index is their place in the list plus one.
        const auto picker = ScriptViewLogic::picker({ana, ben});
        QCOMPARE(picker.size(), 3);
        QCOMPARE(picker[0].first, std::nullopt);
        QCOMPARE(picker[0].second, "Choose a talent");
        QCOMPARE(picker[2].first, "a-2");
        QCOMPARE(picker[2].second, "Ben Ode \u00B7 Chorus");

        QVERIFY(!ScriptViewLogic::showsSides(std::nullopt));
        QVERIFY(!ScriptViewLogic::showsSides(ana));
        QVERIFY(ScriptViewLogic::showsSides(ben));

        const ScriptViewLogic logic;
        const QVariantList people = RecordVariant::list(QList{ana, ben});
        QCOMPARE(logic.pickerIndex(people, QVariant::fromValue(nullptr)), 0);
        QCOMPARE(logic.pickerIndex(people, QStringLiteral("a-2")), 2);
        // An id that is no longer among the people falls back to the prompt at 0, the same as no
        // selection. Ben, second in the list, is at 2.
        QCOMPARE(logic.pickerIndex(people, QStringLiteral("gone")), 0);
        QCOMPARE(logic.documents(RecordVariant::map(ben)).size(), 1);
        QCOMPARE(logic.documents(RecordVariant::map(ana)).size(), 0);
        QCOMPARE(logic.documents(QVariant::fromValue(nullptr)).size(), 0);
        // The reader needs a chosen person, not sides: Ana has none and it is still enabled. Both
        // forms of nothing, a variant holding nullptr and an invalid one, disable it.
        QVERIFY(logic.readerEnabled(RecordVariant::map(ana)));
        QVERIFY(!logic.readerEnabled(QVariant::fromValue(nullptr)));
        QVERIFY(!logic.readerEnabled(QVariant()));
    }

    // The size is rounded to a whole point and held between 16 and 36: 20.6 becomes 21, 3 becomes
    // 16 and 90 becomes 36. NaN needs its own case, since every ordering comparison with it is
    // false and it would slip past simple limits; it gives 21.
    void textSize_data() {
        QTest::addColumn<double>("wanted");
        QTest::addColumn<int>("size");
        QTest::newRow("start") << 21.0 << 21;
        QTest::newRow("below") << 3.0 << 16;
        QTest::newRow("above") << 90.0 << 36;
        QTest::newRow("between points") << 20.6 << 21;
        QTest::newRow("not a number") << std::nan("") << 21;
    }
    void textSize() {
        QFETCH(double, wanted);
        QFETCH(int, size);
        QCOMPARE(ScriptViewLogic::textSize(wanted), size);
    }
};

QTEST_MAIN(TstAppOfficeViews)
#include "tst_app_office_views.moc"
