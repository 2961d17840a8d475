/*
 * Drives seven office screens of the app against a real store and checks both what the page shows
 * and what the store has saved. A test builds a Workspace from day(), gives it to Opened, which
 * signs a store in on it and loads the page, then clicks named items and reads the results back
 * from the page, the store or the vault. Workspace edits have to come before open(), since later
 * changes reach the page through the store. Flags such as syncing and busy are set on the store by
 * hand to hold a moment that would otherwise pass too quickly to check.
 */
#include "DayReport.h"
#include "EnglishLocale.h"
#include "FakeAuditions.h"
#include "MediaFixtures.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "Text.h"
#include "store/LocalDocumentLoader.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using WorkspaceFixture::operation;

const QString production = WorkspaceFixture::production;
const QString interruptedEvaluation = QStringLiteral(
    "The earlier evaluation request was interrupted. Check ORV before retrying to avoid a duplicate.");

// Reads the figure from a tile by looking up its metricValue child, so the tile's label and detail
// text stay out of the comparison. A tile that is not there is passed on as null.
QString metric(QmlPage &page, const QString &name) {
    QQuickItem *tile = page.find(name);
    return QmlPage::text(tile ? tile->findChild<QQuickItem *>("metricValue") : nullptr);
}

// The fixture's signed-in workspace with names a person would read: one person in each room state, one off
// the roster, and a read-only production's day.
Workspace day() {
    Workspace workspace = WorkspaceFixture::workspace();
    // The expected numbers in the tests below are counted from this list. The first six people are
    // on the main production's day, and r-1 belongs to the read-only one. Of the six, three play
    // Mira, two Captain Hale and one Harbour master, which gives the role counts in reports().
    // Theo Lund counts as scheduled, so that state has two people. Changing a role or adding a
    // person means recounting wrap(), reports() and script().
    const QList<std::tuple<QString, QString, QString, QString>> names{
        {"a-scheduled", "Nadia", "Okafor", "Mira"},
        {"a-waiting", "Jonas", "Berg", "Captain Hale"},
        {"a-room", "Lena", "Ortiz", "Mira"},
        {"a-done", "Sam", "Whitley", "Harbour master"},
        {"a-noshow", "Priya", "Raman", "Captain Hale"},
        {"a-absent", "Theo", "Lund", "Mira"},
        {"r-1", "Ivo", "Brandt", "Narrator"},
    };
    for (const auto &[id, first, last, role] : names) {
        // personOf gives a reference into this workspace, so the names are written in place and
        // the rest of the fixture's person is kept.
        Person &person = WorkspaceFixture::personOf(workspace, id);
        person.firstName = first;
        person.lastName = last;
        person.role = role;
    }
    // The first production is the one the operations from operation() belong to; sync() expects
    // this name beside them.
    workspace.productions.first().name = QStringLiteral("The Quiet Harbour");
    return workspace;
}

// Builds work whose write began but whose outcome is unknown: one attempt, the write marked as
// started, and the state attention. The message follows the kind, with "take" getting the upload
// wording and any other kind the evaluation wording, so pass "feedback" for evaluations.
Operation interrupted(const QString &audition, const QString &kind, double createdAt) {
    Operation queued = operation(audition, kind, createdAt, Delivery::attention);
    queued.attempts = 1;
    queued.writeStarted = true;
    queued.message = kind == QLatin1String("take")
                         ? QStringLiteral("Interrupted \u00B7 verify with ORV before retrying")
                         : interruptedEvaluation;
    return queued;
}

// Makes a take of the main production. Only the id, audition, talent, number and favorite mark
// vary; the other values are the same for all takes, including the role Mira, whoever the talent
// is.
Take take(const QString &id, const QString &audition, const QString &talent, int number,
          bool favorite = false) {
    Take made(id, production, audition, talent, QStringLiteral("Mira"), number, 42, {}, {});
    made.favorite = favorite;
    return made;
}

// A store signed in on `workspace` at the fixture's time, and the page frame loaded offscreen on `screen`.
struct Opened {
    // Members are built from top to bottom and destroyed in reverse, so the page and its items go
    // before the harness, and the harness before the clock. Keep this order: the page's items are
    // bound to the store that the harness started.
    WorkspaceFixture::FixedClock clock;
    StoreHarness harness;
    DudidirStore *store = nullptr;
    QmlPage page;

    // Starts the store, chooses the screen and then loads the frame, so the page comes up on the
    // wanted screen without passing through another. It returns false when loading fails, and
    // callers wrap it in QVERIFY to stop the test there. Until it has run, store is null.
    bool open(const Workspace &workspace, Screen::Page screen) {
        store = &harness.startSignedIn(workspace);
        store->setScreen(screen);
        return page.load(QStringLiteral("ScreenView")) != nullptr;
    }

    // Reads the vault afresh on each call, so it shows what was really saved and not what the
    // store holds in memory. The result points into a static workspace that the next call
    // overwrites, whichever Opened it is made on: use a held reference before calling saved()
    // again.
    const Operation &saved(const QString &id) const {
        static Workspace kept;
        kept = *StoreHarness::saved();
        for (const Operation &operation : kept.operations) {
            if (operation.id == id)
                return operation;
        }
        // qFatal ends the whole test program, which is why no return follows. An unknown id is
        // therefore a mistake in the test and not a failed check.
        qFatal("no operation %s", qPrintable(id));
    }
};

// The sync page of a day whose evaluation of Jonas Berg was interrupted while it was being sent, with the
// day's auditions on the service, where a test may add the service's copies of the evaluation before it
// opens.
struct InterruptedEvaluation : Opened {
    // These members come after the base class, so harness.service already exists when auditions is
    // tied to it.
    Workspace workspace = day();
    Operation evaluation = interrupted("a-waiting", "feedback", 1);
    FakeAuditions auditions{harness.service, WorkspaceFixture::owner};

    InterruptedEvaluation() {
        // The rating, notes and strengths here are the ones resolveEvaluation() repeats in the
        // service's copies; change them together, or the copies no longer agree with this
        // evaluation.
        workspace.evaluations = {
            Evaluation("e-1", production, "a-waiting", 4, "Warm", "Callback", {"Voice"})};
        // Links the operation to evaluation e-1. It has to be set before the next line, which
        // copies the operation into the workspace; a later change to this member would not reach
        // the store.
        evaluation.entityId = QStringLiteral("e-1");
        workspace.operations = {evaluation};
        auditions.addRoster(workspace);
    }

    // This open() hides the base's version with two arguments, hence the qualified call. It is
    // separate from the constructor so that a test can still change the service first.
    bool open() { return Opened::open(workspace, Screen::uploads); }
};

} // namespace

// The sync page with its resolve sheet, the profile, selects, wrap, reports and script pages on a signed-in
// workspace, driven as a user drives them; each page is also saved as a picture.
class TstAppOfficePages : public QObject {
    Q_OBJECT

    EnglishLocale m_english;

private slots:
    // Walks the sync page through its states in one go: the list at rest, paused, syncing, and
    // after one row is verified again. The steps build on each other, so each flag is put back
    // before the next step begins.
    void sync() {
        Workspace workspace = day();
        const Operation pending = operation("a-scheduled", "checkIn", 1);
        const Operation sending = operation("a-room", "start", 2, Delivery::sending);
        const Operation evaluation = interrupted("a-waiting", "feedback", 3);
        const Operation upload = interrupted("a-done", "take", 4);
        // Like the interrupted work, this one needs attention and has its write marked as started,
        // but its kind is a no-show. It shows that those two marks alone do not bring up the
        // resolve button.
        Operation refused = operation("a-noshow", "noShow", 5, Delivery::attention);
        refused.writeStarted = true;
        refused.message = QStringLiteral("ORV refused this change.");
        const Operation accepted = operation("a-done", "done", 6, Delivery::accepted);
        // The audition a-done exists; just the production does not. The row's absence below is
        // therefore due to the production id and not to a missing person.
        Operation gone = operation("a-done", "done", 7);
        gone.productionId = QStringLiteral("p-gone");
        workspace.operations = {pending, sending, evaluation, upload, refused, accepted, gone};
        // The draft equals the saved profile, and the draft card is still expected: having a draft
        // is enough, whether or not it differs.
        workspace.profileDraft = workspace.profile;

        Opened at;
        QVERIFY(at.open(workspace, Screen::uploads));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Sync & storage");

        // Every operation of the workspace's productions, each with its state; the one of a production that
        // is no longer there is left out.
        QVERIFY(!FOUND(page.find("nothingWaiting"))->isVisible());
        // Two kinds of absence are checked in these tests. A null find() means the item was not
        // made at all, while FOUND with isVisible() means it exists but is hidden. Changing how
        // the page hides something can require changing the form of the check.
        QVERIFY(!page.find("operation-" + gone.id));
        QCOMPARE(page.text("operationTitle-" + pending.id), "Nadia Okafor · Check-in");
        QCOMPARE(page.text("operationProduction-" + pending.id), "The Quiet Harbour");
        QCOMPARE(page.text("operationBadge-" + pending.id), "On this device");
        // Work being sent carries the same badge as work that still waits, because ORV has not yet
        // accepted either.
        QCOMPARE(page.text("operationBadge-" + sending.id), "On this device");
        QCOMPARE(page.text("operationBadge-" + accepted.id), "Accepted by ORV");
        QCOMPARE(page.text("operationBadge-" + refused.id), "Needs attention");
        QCOMPARE(page.text("operationMessage-" + refused.id), "ORV refused this change.");
        QVERIFY(FOUND(page.find("verify-" + refused.id))->isVisible());
        QVERIFY(FOUND(page.find("verify-" + evaluation.id))->isVisible());
        QVERIFY(!FOUND(page.find("verify-" + pending.id))->isVisible());
        QVERIFY(!FOUND(page.find("verify-" + accepted.id))->isVisible());
        // Interrupted evaluations and uploads may be resolved; other work only verified again.
        QCOMPARE(page.text("resolve-" + evaluation.id),
                 "Resolve interrupted evaluation for Jonas Berg · Evaluation…");
        QCOMPARE(page.text("resolve-" + upload.id),
                 "Resolve interrupted recording upload for Sam Whitley · Recording…");
        QVERIFY(!page.find("resolve-" + refused.id));
        QVERIFY(FOUND(page.find("profileDraft"))->isVisible());
        QCOMPARE(page.text("syncNow"), "Sync with ORV");
        QVERIFY(FOUND(page.find("syncNow"))->isEnabled());
        // Each message is as tall as its own lines, whatever width an earlier layout pass gave it.
        for (const Operation &shown : {pending, sending, evaluation, upload, refused, accepted}) {
            const QQuickItem *message = FOUND(page.find("operationMessage-" + shown.id));
            // The two heights part when a message wraps at one width and is then laid out at
            // another, which would leave a gap or cut off lines.
            QCOMPARE(message->height(), message->implicitHeight());
        }
        page.shot("Sync");

        // Paused, nothing syncs; verifying and resolving stay.
        QVERIFY(page.click(page.find("pauseSync")));
        QVERIFY(store.pauseSync());
        QVERIFY(!FOUND(page.find("syncNow"))->isEnabled());
        QVERIFY(FOUND(page.find("verify-" + refused.id))->isEnabled());
        QVERIFY(FOUND(page.find("resolve-" + upload.id))->isEnabled());
        // The second click undoes the pause. Left on, it would keep the sync button disabled for
        // its own reason and hide whether a running pass disables it.
        QVERIFY(page.click(page.find("pauseSync")));
        QVERIFY(!store.pauseSync());

        // While a pass runs, nothing else starts.
        store.setSyncing(true);
        QVERIFY(page.settle());
        QCOMPARE(page.text("syncNow"), "Reconciling…");
        QVERIFY(!FOUND(page.find("syncNow"))->isEnabled());
        QVERIFY(!FOUND(page.find("verify-" + refused.id))->isEnabled());
        QVERIFY(!FOUND(page.find("resolve-" + upload.id))->isEnabled());
        store.setSyncing(false);
        QVERIFY(page.settle());

        // "Verify again" queues the refused work for the next pass, saved in the vault. Its row alone
        // changes, in the same place: nothing else is made again.
        const QAbstractItemModel *queue = qobject_cast<QAbstractItemModel *>(
            FOUND(page.find("queue"))->property("model").value<QObject *>());
        QVERIFY(queue);
        // The spies have to exist before the click, since they count just the signals sent after
        // they were made.
        QSignalSpy resets(queue, &QAbstractItemModel::modelReset);
        QSignalSpy changes(queue, &QAbstractItemModel::dataChanged);
        // A QPointer turns null when its item is destroyed. With a plain pointer, a row made anew
        // at the same address could pass for the old one.
        const QPointer<QQuickItem> refusedRow = page.find("operation-" + refused.id);
        const QPointer<QQuickItem> pendingRow = page.find("operation-" + pending.id);
        QVERIFY(page.click(page.find("verify-" + refused.id)));
        QCOMPARE(at.saved(refused.id).state, Delivery::pending);
        QCOMPARE(at.saved(refused.id).message, "Queued for verification");
        QCOMPARE(page.text("operationBadge-" + refused.id), "On this device");
        QVERIFY(!FOUND(page.find("verify-" + refused.id))->isVisible());
        QCOMPARE(resets.size(), 0);
        // One row changed, so one dataChanged is expected. With no resets as well, the list keeps
        // its items and its place while the user works in it.
        QCOMPARE(changes.size(), 1);
        QVERIFY(refusedRow && refusedRow == page.find("operation-" + refused.id));
        QVERIFY(pendingRow && pendingRow == page.find("operation-" + pending.id));

        // "Review draft" opens the profile.
        QVERIFY(page.click(page.find("reviewDraft")));
        QCOMPARE(store.screen(), Screen::profile);
    }

    // The counterpart of sync(): the same page with no operations added and no draft, where the
    // empty line shows and the draft card is hidden.
    void emptySync() {
        Opened at;
        QVERIFY(at.open(day(), Screen::uploads));
        QmlPage &page = at.page;
        QVERIFY(FOUND(page.find("nothingWaiting"))->isVisible());
        QVERIFY(!FOUND(page.find("profileDraft"))->isVisible());
    }

    // Follows an interrupted evaluation to a match: the service already holds two possible copies,
    // the user picks one, and its id ends up on both the operation and the evaluation.
    void resolveEvaluation() {
        InterruptedEvaluation at;
        const Operation &evaluation = at.evaluation;
        const QJsonObject copy{{"userId", WorkspaceFixture::owner},
                               {"rating", 4},
                               {"notes", "Warm"},
                               {"strengths", QJsonArray{"Voice"}},
                               {"category", "PERFORMANCE"}};
        // Both copies have the same content and differ in id and time alone, so nothing but the
        // user's choice can settle which one is meant.
        QJsonObject first = copy;
        first.insert("id", "fb-2026-0001-7c1d9e42");
        first.insert("createdAt", "2026-03-04T09:55:00Z");
        QJsonObject second = copy;
        second.insert("id", "fb-9");
        second.insert("createdAt", "2026-03-04T09:57:12Z");
        at.auditions.audition("a-waiting").insert("feedback", QJsonArray{first, second});
        QVERIFY(at.open());
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;

        QVERIFY(page.click(page.find("resolve-" + evaluation.id)));
        // The sheet is made after the click and its button shows once the matches are known, so
        // find() is called anew at each poll and checked for null first. The same pattern is used
        // wherever a sheet opens or closes.
        QVERIFY(QTest::qWaitFor(
            [&] { return page.find("useSelected") && page.find("useSelected")->isVisible(); }, 10000));
        QQuickItem *picker = FOUND(page.find("matchingSave"));
        // Two copies and the prompt at index 0 make three entries.
        QCOMPARE(picker->property("count").toInt(), 3);
        QVERIFY(!FOUND(page.find("noMatch"))->isVisible());
        // Nothing chosen yet: matching waits.
        QVERIFY(!FOUND(page.find("useSelected"))->isEnabled());
        QVERIFY(FOUND(page.find("sendSeparate"))->isEnabled());
        QStringList labels;
        for (int index = 0; index < 3; ++index) {
            QString label;
            // The entries are read through the picker's own textAt, so the labels are compared as
            // the user sees them. If the call failed, the label would stay empty and the
            // comparison below would fail.
            QMetaObject::invokeMethod(picker, "textAt", Q_RETURN_ARG(QString, label), Q_ARG(int, index));
            labels.append(label);
        }
        // Long ids are shortened to their end: fb-2026-0001-7c1d9e42 appears as its last eight
        // characters, 7c1d9e42, while fb-9 is shorter than that and appears whole.
        QCOMPARE(labels, (QStringList{"Choose a saved evaluation", "2026-03-04T09:55:00Z · 7c1d9e42",
                                      "2026-03-04T09:57:12Z · fb-9"}));
        page.shot("Resolve");

        // The first copy is chosen and used: the operation is accepted with its id, and so is the evaluation.
        picker->setProperty("currentIndex", 1);
        // Setting currentIndex from code does not count as a user's choice and sends no activated
        // signal. The test sends it itself, or the page would not take the entry as chosen.
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 1));
        QVERIFY(page.settle());
        QVERIFY(FOUND(page.find("useSelected"))->isEnabled());
        QVERIFY(page.click(page.find("useSelected")));
        QVERIFY(QTest::qWaitFor([&] { return !page.find("useSelected"); }, 10000));
        // This reference stays good through the checks below, because StoreHarness::saved()
        // returns a workspace of its own and does not touch the one behind at.saved().
        const Operation &matched = at.saved(evaluation.id);
        QCOMPARE(matched.state, Delivery::accepted);
        QCOMPARE(matched.serverId, "fb-2026-0001-7c1d9e42");
        QCOMPARE(matched.message, "Matched to the ORV evaluation you selected");
        QCOMPARE(StoreHarness::saved()->evaluations.first().serverId, "fb-2026-0001-7c1d9e42");
        QVERIFY(!page.find("resolve-" + evaluation.id));
        QCOMPARE(page.text("operationBadge-" + evaluation.id), "Accepted by ORV");
        QCOMPARE(store.error(), std::nullopt);
    }

    // Here the service has the audition but no evaluation in it, so the sheet offers no picker and
    // sending again is what remains. The first try is refused and the second goes through in the
    // same open sheet.
    void resolveWithoutMatch() {
        InterruptedEvaluation at;
        const Operation &evaluation = at.evaluation;
        QVERIFY(at.open());
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;

        QVERIFY(page.click(page.find("resolve-" + evaluation.id)));
        QVERIFY(QTest::qWaitFor([&] { return page.find("noMatch") && page.find("noMatch")->isVisible(); },
                                10000));
        QVERIFY(!FOUND(page.find("useSelected"))->isVisible());

        // Confirmed while a sync runs, the store refuses and the sheet says so; nothing changes.
        store.setSyncing(true);
        QVERIFY(page.click(page.find("sendSeparate")));
        QVERIFY(page.click(page.find("queueSeparate")));
        QVERIFY(QTest::qWaitFor([&] { return page.text("resolveProblem") == "Wait for sync to finish."; },
                                10000));
        QVERIFY(FOUND(page.find("resolveProblem"))->isVisible());
        QCOMPARE(at.saved(evaluation.id).state, Delivery::attention);
        store.setSyncing(false);

        // Then sent again as a separate item: pending, its write no longer marked as started.
        QVERIFY(page.click(page.find("sendSeparate")));
        QVERIFY(page.click(page.find("queueSeparate")));
        QVERIFY(QTest::qWaitFor([&] { return !page.find("sendSeparate"); }, 10000));
        const Operation &separate = at.saved(evaluation.id);
        QCOMPARE(separate.state, Delivery::pending);
        // With the mark cleared, the operation no longer counts as a write with an unknown
        // outcome, and it waits like fresh work.
        QCOMPARE(separate.writeStarted, false);
        QCOMPARE(separate.message, "You chose to send this as a separate item");
        QCOMPARE(store.error(), std::nullopt);
    }

    void resolveTake() {
        Workspace workspace = day();
        const Operation upload = interrupted("a-done", "take", 1);
        workspace.operations = {upload};
        Opened at;
        QVERIFY(at.open(workspace, Screen::uploads));
        QmlPage &page = at.page;
        // Clears the requests made while the page opened, so that the check further down sees what
        // the resolve sheet itself asked for.
        at.harness.service.clearLog();

        // A take is never matched: no picker, no "No matching" line, nothing asked of the service.
        QVERIFY(page.click(page.find("resolve-" + upload.id)));
        QVERIFY(QTest::qWaitFor(
            [&] { return page.find("sendSeparate") && page.find("sendSeparate")->isEnabled(); }, 10000));
        QVERIFY(!FOUND(page.find("noMatch"))->isVisible());
        QVERIFY(!FOUND(page.find("useSelected"))->isVisible());
        QVERIFY(at.harness.service.requests("GET", "/api/auditions/a-done").isEmpty());

        // "Cancel" in the warning keeps the sheet; "Cancel" in the sheet closes it without a change.
        QVERIFY(page.click(page.find("sendSeparate")));
        QVERIFY(page.click(page.find("confirmCancel")));
        QVERIFY(page.find("sendSeparate"));
        QVERIFY(page.click(page.find("resolveCancel")));
        QVERIFY(QTest::qWaitFor([&] { return !page.find("sendSeparate"); }, 10000));
        // Compares the whole operation as saved, not just its state, so a change to its attempts
        // or message on the way through the two cancels would show up too.
        QCOMPARE(at.saved(upload.id), upload);
    }

    // Covers the form, its draft, a refused save, the disabled buttons and signing out, in that
    // order; signing out comes last because it takes the workspace away from the store.
    void profile() {
        Workspace workspace = day();
        workspace.profile.firstName = QStringLiteral("Mara");
        workspace.profile.lastName = QStringLiteral("Lind");
        workspace.profile.email = QStringLiteral("mara.lind@example.org");
        workspace.profile.phone = QStringLiteral("+44 20 7946 0958");
        workspace.profile.position = QStringLiteral("Casting associate");
        Profile draft = workspace.profile;
        // The draft differs from the saved profile in two fields, first name and department. Those
        // are the fields that tell below which of the two the form is showing.
        draft.firstName = QStringLiteral("Marah");
        draft.department = QStringLiteral("Casting");
        workspace.profileDraft = draft;

        Opened at;
        QVERIFY(at.open(workspace, Screen::profile));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "My profile");

        // The draft kept on this device, not the saved profile.
        QCOMPARE(page.text("field-firstName"), "Marah");
        QCOMPARE(page.text("field-department"), "Casting");
        QCOMPARE(page.text("profileName"), "Marah Lind");
        QCOMPARE(page.text("profileEmail"), "mara.lind@example.org");
        QCOMPARE(page.text("environment"), "ORV");
        QCOMPARE(page.text("profileStatus"), "Draft saved locally · not yet accepted by ORV");
        QCOMPARE(FOUND(page.find("profilePortrait"))->property("initials").toString(), "ML");
        page.shot("Profile");

        // Reset shows the saved profile; the draft stays.
        QVERIFY(page.click(page.find("resetForm")));
        // Reset fills the form and nothing more. The status line still speaks of a draft, and the
        // check on the vault after the refused save expects the same draft again.
        QCOMPARE(page.text("field-firstName"), "Mara");
        QCOMPARE(page.text("field-department"), "");
        QCOMPARE(page.text("profileStatus"), "Draft saved locally · not yet accepted by ORV");

        // A phone number of six digits is refused with the rule's sentence, and the form keeps it.
        QQuickItem *phone = page.find("field-phone");
        QVERIFY(page.click(phone));
        QTest::keySequence(page.window(), QKeySequence::SelectAll);
        // The keys go to the window and reach the field that has the focus, so the click above is
        // needed. The first digit replaces the selected number. A QByteArray is used because
        // looping over the bare literal would also type its closing zero byte.
        for (const char digit : QByteArray("123456"))
            QTest::keyClick(page.window(), digit);
        QCOMPARE(QmlPage::text(phone), "123456");
        at.harness.service.clearLog();
        QVERIFY(page.click(page.find("saveProfile")));
        QVERIFY(QTest::qWaitFor([&] { return store.error().has_value(); }, 10000));
        QCOMPARE(*store.error(), "Enter a valid phone number.");
        QCOMPARE(QmlPage::text(phone), "123456");
        // The refused form must not replace the earlier draft: what is saved still has the old
        // phone number.
        QCOMPARE(StoreHarness::saved()->profileDraft, draft);
        // Clears the error by hand so that it does not carry over into the steps that follow.
        store.setError(std::nullopt);

        // Busy: no save; recording, busy or syncing: no sign-out.
        store.setBusy(true);
        QVERIFY(page.settle());
        QVERIFY(!FOUND(page.find("saveProfile"))->isEnabled());
        QVERIFY(!FOUND(page.find("signOut"))->isEnabled());
        store.setBusy(false);
        store.setSyncing(true);
        QVERIFY(page.settle());
        // Saving is blocked by busy but not by syncing, while signing out is blocked by both. Each
        // flag is therefore tried alone.
        QVERIFY(FOUND(page.find("saveProfile"))->isEnabled());
        QVERIFY(!FOUND(page.find("signOut"))->isEnabled());
        store.setSyncing(false);
        QVERIFY(page.settle());

        // Signing out closes the workspace; the work stays in the vault.
        QVERIFY(page.click(page.find("signOut")));
        QVERIFY(!store.hasWorkspace());
        QVERIFY(StoreHarness::saved().has_value());
        QVERIFY(page.settle());
        // The page stays loaded without a workspace and has to cope with that. With no draft to
        // speak of, the status falls back to its general sentence.
        QCOMPARE(page.text("profileStatus"), "Only changed fields are sent.");
    }

    void selects() {
        Workspace workspace = day();
        // Chosen so that the rating alone cannot explain the list. Lena is in with a 3 and
        // Callback, Sam with a 4 and Consider. Jonas stays out although his first evaluation is a
        // 5 with Consider, since a Pass follows it. Nadia's evaluation belongs to the read-only
        // production and does not count here.
        workspace.evaluations = {
            Evaluation("e-1", production, "a-waiting", 5, "", "Consider", {}),
            Evaluation("e-2", production, "a-waiting", 2, "", "Pass", {}),
            Evaluation("e-3", production, "a-room", 3, "", "Callback", {}),
            Evaluation("e-4", production, "a-done", 4, "", "Consider", {}),
            Evaluation("e-5", WorkspaceFixture::readOnly, "a-scheduled", 5, "", "Hold", {}),
        };
        // The second take has the number 12, so the label "Take 12" can come just from the number
        // and not from its place in the list.
        workspace.takes = {take("t-1", "a-room", "Lena Ortiz", 1),
                           take("t-2", "a-room", "Lena Ortiz", 12, true),
                           take("t-3", "a-done", "Sam Whitley", 2, true)};
        Opened at;
        QVERIFY(at.open(workspace, Screen::selects));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Selects");

        QVERIFY(!FOUND(page.find("noShortlist"))->isVisible());
        QVERIFY(page.find("row-a-room"));
        QVERIFY(page.find("row-a-done"));
        QVERIFY(!page.find("row-a-waiting"));
        QVERIFY(!page.find("row-a-scheduled"));
        QVERIFY(!page.find("favorite-t-1"));
        QCOMPARE(page.text("favoriteLabel-t-2"), "Lena Ortiz · Take 12");
        page.shot("Selects");

        QVERIFY(page.click(page.find("reviewFavorite-t-3")));
        QCOMPARE(store.selectedTakeId(), "t-3");
        QCOMPARE(store.screen(), Screen::recordings);
    }

    void wrap() {
        Workspace workspace = day();
        workspace.takes = {take("t-1", "a-room", "Lena Ortiz", 1), take("t-2", "a-done", "Sam Whitley", 1)};
        // Work of the read-only production, to show that the awaiting figure covers the whole
        // workspace while the other figures follow the chosen day.
        Operation elsewhere = operation("r-1", "checkIn", 3, Delivery::attention);
        elsewhere.productionId = WorkspaceFixture::readOnly;
        workspace.operations = {operation("a-waiting", "checkIn", 1),
                                operation("a-done", "done", 2, Delivery::accepted), elsewhere};
        Opened at;
        QVERIFY(at.open(workspace, Screen::wrap));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Wrap");
        // Sam is the one person done among the six on the day. Priya's no-show is not counted as
        // finished.
        QCOMPARE(metric(page, "finished"), "1/6");
        QCOMPARE(metric(page, "takesOnDevice"), "2");
        // The waiting check-in and the read-only production's operation make two; the accepted one
        // is left out.
        QCOMPARE(metric(page, "awaiting"), "2");
        QCOMPARE(page.text("arrivalsDetail"), "2 people still checked in or in the room");
        QCOMPARE(page.text("reconcileDetail"), "Connect to confirm which items ORV accepted.");
        page.shot("Wrap");

        // The figures follow the room.
        QVERIFY(store.actOn("done", "a-room"));
        QVERIFY(page.settle());
        QCOMPARE(metric(page, "finished"), "2/6");
        QCOMPARE(page.text("arrivalsDetail"), "1 person still checked in or in the room");
        QCOMPARE(metric(page, "awaiting"), "3");

        QVERIFY(page.click(page.find("reconcileReview")));
        QCOMPARE(store.screen(), Screen::uploads);
        store.setScreen(Screen::wrap);
        QVERIFY(page.settle());
        QVERIFY(page.click(page.find("arrivalsReview")));
        QCOMPARE(store.screen(), Screen::roster);
    }

    void reports() {
        Workspace workspace = day();
        workspace.takes = {take("t-1", "a-room", "Lena Ortiz", 1), take("t-2", "a-room", "Lena Ortiz", 2)};
        Opened at;
        QVERIFY(at.open(workspace, Screen::reports));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Reports");
        // Nadia and Theo are the two scheduled. Together the five counts come to six, the number
        // the bar for "In room" is measured against below: one of six.
        QCOMPARE(page.text("arrivalCount-Scheduled"), "2");
        QCOMPARE(page.text("arrivalCount-Checked in"), "1");
        QCOMPARE(page.text("arrivalCount-In room"), "1");
        QCOMPARE(page.text("arrivalCount-Done"), "1");
        QCOMPARE(page.text("arrivalCount-No-show"), "1");
        QCOMPARE(FOUND(page.find("arrivalBar-In room"))->property("position").toDouble(), 1.0 / 6);
        // The roles are in alphabetical order, so Harbour master sits at index 1 between these
        // two. There is no index 3, because the Narrator belongs to the read-only production.
        QCOMPARE(page.text("roleName-0"), "Captain Hale");
        QCOMPARE(page.text("roleCount-0"), "2 talent");
        QCOMPARE(page.text("roleName-2"), "Mira");
        QCOMPARE(page.text("roleCount-2"), "3 talent");
        QVERIFY(!page.find("role-3"));
        page.shot("Reports");

        // The save dialog suggests the store's name; the file written is the store's report of the day. The
        // test keeps the name and chooses a folder of its own.
        QObject *dialog = page.root()->findChild<QObject *>("reportDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(), "Voridez-2026-03-04.csv");
        QTemporaryDir folder;
        const QString path = folder.filePath("Voridez-2026-03-04.csv");
        // The folder and file are set before the button opens the dialog. The temporary folder is
        // deleted with its contents when the test ends.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder.path()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(path));
        QVERIFY(page.click(page.find("exportReport")));
        QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000));
        // Stands in for the user pressing Save. It waits for the dialog to be open first, as
        // accepting a closed one would export nothing.
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(page.settle());
        QCOMPARE(store.error(), std::nullopt);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so the comparison is byte for byte, line endings
        // included.
        QCOMPARE(written.readAll(), DayReport::csv(store.people(), store.takes()));
        QCOMPARE(store.notice(), "Report exported");
    }

    // Moves to a day with nobody on it and visits four screens with the same store, to check that
    // empty totals give zeros and empty states and not errors.
    void noDay() {
        Opened at;
        QVERIFY(at.open(day(), Screen::reports));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        store.setDate(QStringLiteral("2026-03-05"));
        QVERIFY(page.settle());
        // The five arrival rows stay and show 0, while the role rows come from the people and
        // vanish with them.
        for (const char *state : {"Scheduled", "Checked in", "In room", "Done", "No-show"})
            QCOMPARE(page.text(QString("arrivalCount-") + state), "0");
        QVERIFY(!page.find("role-0"));
        QVERIFY(FOUND(page.find("exportReport"))->isEnabled());

        store.setScreen(Screen::wrap);
        QVERIFY(page.settle());
        QCOMPARE(metric(page, "finished"), "0/0");
        store.setScreen(Screen::selects);
        QVERIFY(page.settle());
        QVERIFY(FOUND(page.find("noShortlist"))->isVisible());
        store.setScreen(Screen::script);
        QVERIFY(page.settle());
        QVERIFY(FOUND(page.find("noSides"))->isVisible());
    }

    void script() {
        Workspace workspace = day();
        // A reference into the workspace, used again further down to add documents. It stays good
        // because nobody is added to or removed from the workspace in between.
        Person &lena = WorkspaceFixture::personOf(workspace, "a-room");
        lena.sides = QStringLiteral("MIRA: You kept the lamp lit. All winter, you kept it lit.\n\n"
                                    "HALE: Someone had to. The boats don't care who's watching.\n\n"
                                    "MIRA: I cared. I watched it from the hill every night, and every night "
                                    "I thought — he's still there.");
        Opened at;
        // Saved PDFs, sealed in the vault as a prepared session keeps them.
        const QString scene4 = Text::newUuid();
        const QString scene9 = Text::newUuid();
        const QString scene2 = Text::newUuid();
        for (const auto &[id, title] :
             {std::pair{scene4, "Mira — scene 4"}, std::pair{scene9, "Mira — scene 9"},
              std::pair{scene2, "Hale — scene 2"}})
            StoreHarness::seal(
                id, MediaFixtures::pdf(QString::fromUtf8(title) +
                                       "\n\nINT. LIGHTHOUSE - NIGHT\n\nThe lamp turns. MIRA climbs "
                                       "the last stair and stops in the doorway."));
        lena.documents = QList{SavedDocument(scene4, "Mira — scene 4", "scene-4.pdf"),
                               SavedDocument(scene9, "Mira — scene 9", "scene-9.pdf")};
        WorkspaceFixture::personOf(workspace, "a-waiting").documents =
            QList{SavedDocument(scene2, "Hale — scene 2", "scene-2.pdf")};
        QVERIFY(at.open(workspace, Screen::script));
        DudidirStore &store = *at.store;
        QmlPage &page = at.page;
        QCOMPARE(page.text("pageTitle"), "Script reader");
        // The loader of a document's card, once it has loaded; null without the card or after 30 seconds.
        const auto loaded = [&](const QString &id) -> LocalDocumentLoader * {
            QQuickItem *card = page.find("document-" + id);
            auto *loader = card ? card->findChild<LocalDocumentLoader *>() : nullptr;
            // Waits for loading to end, which says nothing about success; callers check failure()
            // and the page count themselves.
            if (!loader || !QTest::qWaitFor([&] { return !loader->loading(); }, 30000))
                return nullptr;
            return loader;
        };
        // Lists the plain copies in the vault's folder. Their number is expected to equal the
        // number of open documents throughout: two for Lena, one for Jonas and none once no talent
        // shows.
        const auto copies = [] {
            return QDir(StoreHarness::vault().root()).entryList({QStringLiteral("playback-*")}, QDir::Files);
        };

        // Nothing chosen: the empty state, no documents, no reader.
        QVERIFY(FOUND(page.find("noSides"))->isVisible());
        QVERIFY(!FOUND(page.find("sides"))->isVisible());
        QVERIFY(!FOUND(page.find("openReader"))->isEnabled());
        QVERIFY(!page.find("documentContent"));
        QCOMPARE(FOUND(page.find("talentPicker"))->property("currentIndex").toInt(), 0);
        // Six people and the prompt at index 0. With the prompt counted, Lena is at index 3, after
        // Nadia and Jonas.
        QCOMPARE(FOUND(page.find("talentPicker"))->property("count").toInt(), 7);

        // Chosen in the picker, the store's selection follows: the sides, and each saved PDF opened from its
        // own plain copy.
        QQuickItem *picker = FOUND(page.find("talentPicker"));
        picker->setProperty("currentIndex", 3);
        QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 3));
        QVERIFY(page.settle());
        QCOMPARE(store.selectedPersonId(), "a-room");
        QVERIFY(FOUND(page.find("sides"))->isVisible());
        QVERIFY(FOUND(page.find("sidesText"))->property("text").toString().startsWith("MIRA: You kept"));
        QCOMPARE(FOUND(page.find("sidesText"))->property("font").value<QFont>().pixelSize(), 21);
        // The sides are set in the serif face here, in the reader's window and beside the camera alike.
        QCOMPARE(QFontInfo(FOUND(page.find("sidesText"))->property("font").value<QFont>()).family(),
                 QStringLiteral("EB Garamond 12"));
        for (const auto &[id, title] :
             {std::pair{scene4, "Mira — scene 4"}, std::pair{scene9, "Mira — scene 9"}}) {
            const LocalDocumentLoader *loader = loaded(id);
            QVERIFY(loader);
            QCOMPARE(loader->failure(), QString());
            QCOMPARE(loader->pageCount(), 1);
            QCOMPARE(loader->title(), QString::fromUtf8(title));
        }
        QCOMPARE(copies().size(), 2);
        QQuickItem *first = FOUND(page.find("document-" + scene4));
        // A loaded document is not yet a drawn one. Waiting for a page to be drawn also keeps the
        // picture below from showing an empty card.
        QVERIFY(QTest::qWaitFor([&] { return QmlPage::pdfPagesDrawn(first) > 0; }, 30000));
        QVERIFY(FOUND(page.find("openReader"))->isEnabled());
        page.shot("Script");

        // A change elsewhere in the workspace leaves the open documents as they are.
        const QString shown = loaded(scene4)->file();
        QVERIFY(store.actOn("checkIn", "a-scheduled"));
        QVERIFY(page.settle());
        QCOMPARE(loaded(scene4)->file(), shown);
        QCOMPARE(copies().size(), 2);

        // The slider sets the sides' size in whole points.
        QQuickItem *size = FOUND(page.find("textSize"));
        size->setProperty("value", 30);
        // As with the picker, setting the value from code sends no moved signal, so the test sends
        // it to act as a user's drag.
        QMetaObject::invokeMethod(size, "moved");
        QVERIFY(page.settle());
        QCOMPARE(FOUND(page.find("sidesText"))->property("font").value<QFont>().pixelSize(), 30);

        // The reader's window opens for the same talent.
        QVERIFY(page.click(page.find("openReader")));
        // Held in a QPointer because the window is destroyed later in this test, and the last
        // checks wait for this pointer to become null.
        QPointer<QWindow> reader = store.readerWindow();
        QVERIFY(reader && reader->isVisible());
        QCOMPARE(FOUND(reader->findChild<QQuickItem *>("readerSubtitle"))->property("text").toString(),
                 "Lena Ortiz · Mira");

        // Documents but no sides: the empty state above the documents; Lena's copies are gone with their
        // cards, and her reader's window with her.
        store.setSelectedPersonId(QStringLiteral("a-waiting"));
        QVERIFY(page.settle());
        // The store lets go of the window at once; the window object itself may live a little
        // longer, which is why its end is waited for at the bottom.
        QVERIFY(!store.readerWindow());
        QVERIFY(FOUND(page.find("noSides"))->isVisible());
        QVERIFY(!page.find("document-" + scene4));
        QVERIFY(!page.find("document-" + scene9));
        const LocalDocumentLoader *hale = loaded(scene2);
        QVERIFY(hale);
        QCOMPARE(hale->title(), "Hale — scene 2");
        QCOMPARE(hale->pageCount(), 1);
        QCOMPARE(copies().size(), 1);

        // Another day without the selected talent: nothing shows, and the selection is kept.
        store.setDate(QStringLiteral("2026-03-05"));
        QVERIFY(page.settle());
        QVERIFY(FOUND(page.find("noSides"))->isVisible());
        QVERIFY(!page.find("document-" + scene2));
        QVERIFY(!FOUND(page.find("openReader"))->isEnabled());
        QCOMPARE(store.selectedPersonId(), "a-waiting");
        QVERIFY(copies().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !reader; }));
        QCOMPARE(store.error(), std::nullopt);
    }
};

// Creates the application object and runs the private slots as tests in the order they are
// declared. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TstAppOfficePages)
#include "tst_app_office_pages.moc"
