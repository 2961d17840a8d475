/*
 * Locks and unlocks a public display through DudidirStore, then compares the workspace in memory,
 * the copy in the vault and the screen. A harness signs the store in on a saved workspace, and a
 * fake owner answers for device authentication, either at once or when the test settles it.
 * Starting is a plain call that asks nobody; leaving is a task that waits for the owner and then
 * has to save. Both paths keep one rule: a refusal or a failed save leaves the workspace as it
 * was. The final test runs the password dialog itself in a window.
 */
#include "Clock.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

using WorkspaceFixture::FixedClock;

namespace {

// The two productions differ in rights: a kiosk is refused on readOnly and accepted on production,
// while the lobby may lock on readOnly too.
const QString production = WorkspaceFixture::production;
const QString readOnly = WorkspaceFixture::readOnly;
const QString date = WorkspaceFixture::date;
const QString reason = QStringLiteral("Return to the private Voridez workspace");
// One sentence covers three outcomes of leaving: the owner declines, the save fails after a
// confirmation, or no workspace is open.
const QString stillLocked =
    QStringLiteral("Device authentication was not completed. The public display is still locked.");

// The saved workspace file becomes a folder that no rename can replace: the next save fails.
void breakSaving(const Vault &vault) {
    // Removing a missing file fails, so call this after the workspace has been saved once. A
    // failed QVERIFY returns from this helper alone; the calling test goes on.
    const QString file = vault.root() + "/workspace.aes";
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file + "/inside"));
}

} // namespace

// QtTest calls the private slots by name: leave_data fills a table first, then leave runs once for
// each of its three rows.
class TstAppStoreDisplay : public QObject {
    Q_OBJECT

private slots:
    // The situation is a keyword that startIsRefused turns into a setup step. With an empty one
    // the store stays as signed in, so the mode alone must cause the refusal.
    void startIsRefused_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("alert");
        const QString finish = QStringLiteral("Finish the current save before starting a public display.");
        const QString prepare = QStringLiteral("Prepare this session before starting a public display.");
        QTest::newRow("busy") << "busy"
                              << "kiosk" << finish;
        QTest::newRow("syncing") << "syncing"
                                 << "lobby" << finish;
        QTest::newRow("recording") << "recording"
                                   << "lobby" << finish;
        // An unknown mode gets the prepare sentence when the store is idle. Expecting the finish
        // sentence here pins the order: busy is checked before the mode.
        QTest::newRow("busy before the mode") << "busy"
                                              << "board" << finish;
        // Only the capital differs from the accepted "lobby", so mode names are matched by case.
        QTest::newRow("mode with a capital") << ""
                                             << "Lobby" << prepare;
        QTest::newRow("unknown mode") << ""
                                      << "board" << prepare;
        QTest::newRow("empty mode") << ""
                                    << "" << prepare;
        QTest::newRow("no day on that date") << "no day"
                                             << "lobby" << prepare;
        QTest::newRow("day never prepared") << "unprepared"
                                            << "lobby" << prepare;
        // The lobby locks on this same production in startLocks, so the refusal comes from pairing
        // the kiosk with a view-only right.
        QTest::newRow("kiosk without the edit right") << "read-only"
                                                      << "kiosk" << DudidirError::scope().errorDescription();
        QTest::newRow("access window closed") << "expired"
                                              << "lobby" << DudidirError::expired().errorDescription();
        QTest::newRow("no device authentication")
            << "no owner"
            << "kiosk"
            << "Set up device authentication on this computer before locking a public display.";
        // An empty alert means that some error must show, whatever its wording.
        QTest::newRow("the save fails") << "save"
                                        << "kiosk"
                                        << "";
    }

    void startIsRefused() {
        QFETCH(QString, situation);
        QFETCH(QString, mode);
        QFETCH(QString, alert);
        const FixedClock clock;
        StoreHarness harness;
        Workspace saved = WorkspaceFixture::workspace();
        // This has to happen before sign-in, which loads the workspace; the situations below act
        // on the running store.
        if (situation == "unprepared")
            saved.days[0].preparedAt.reset();
        DudidirStore &store = harness.startSignedIn(saved);
        if (situation == "busy")
            store.setBusy(true);
        if (situation == "syncing")
            store.setSyncing(true);
        if (situation == "recording")
            store.setIsRecording(true);
        if (situation == "no day")
            store.setDate(QStringLiteral("2026-03-05"));
        if (situation == "read-only")
            store.setProductionId(readOnly);
        // The clock moves after sign-in, so the access window is open when the store starts and
        // closed when the display is requested.
        if (situation == "expired")
            Clock::set([] { return WorkspaceFixture::now + 259201; });
        if (situation == "no owner")
            harness.owner->available = false;
        if (situation == "save")
            breakSaving(harness.vault());
        // Copied after the setup, so the comparison below sees just what startPublicDisplay
        // changed.
        const Workspace before = *store.workspace();

        store.startPublicDisplay(mode);
        QVERIFY(store.error());
        if (!alert.isEmpty())
            QCOMPARE(*store.error(), alert);
        QCOMPARE(*store.workspace(), before);
        QCOMPARE(store.workspace()->publicDisplay, std::nullopt);
        // In the save row workspace.aes is a folder by now and cannot be read back.
        if (situation != "save")
            QCOMPARE(harness.saved()->publicDisplay, std::nullopt);
        // Nobody is asked when starting.
        QVERIFY(harness.owner->reasons.isEmpty());
    }

    // The lobby board only shows the room, so a production the account may only view is enough for it.
    void startLocks_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("locked");
        QTest::newRow("kiosk") << "kiosk" << production;
        QTest::newRow("lobby on a view-only production") << "lobby" << readOnly;
    }

    // Screen, selected person and notice get distinct values first, so the checks can tell that
    // locking leaves them alone.
    void startLocks() {
        QFETCH(QString, mode);
        QFETCH(QString, locked);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startSignedIn();
        store.setProductionId(locked);
        store.setScreen(Screen::kiosk);
        store.setSelectedPersonId(QStringLiteral("a-waiting"));
        store.setNotice(QStringLiteral("Earlier notice"));
        // With the clock moved after the setup, a lastOpenedAt of now + 60 can only come from the
        // start call.
        Clock::set([] { return WorkspaceFixture::now + 60; });

        store.startPublicDisplay(mode);
        QCOMPARE(store.error(), std::nullopt);
        const PublicDisplay expected(mode, locked, date);
        QCOMPARE(store.workspace()->publicDisplay, expected);
        QCOMPARE(store.workspace()->lastOpenedAt, WorkspaceFixture::now + 60);
        QCOMPARE(*harness.saved(), *store.workspace());
        QCOMPARE(store.screen(), Screen::kiosk);
        QCOMPARE(store.selectedPersonId(), QStringLiteral("a-waiting"));
        QCOMPARE(store.notice(), QStringLiteral("Earlier notice"));
        // The store looks once whether device authentication exists, without asking anyone; with
        // none available, the lock is refused.
        QCOMPARE(harness.owner->availabilityChecks, 1);
        QVERIFY(harness.owner->reasons.isEmpty());
    }

    // A restart while locked reopens on the locked production and date, still locked.
    void lockSurvivesARestart() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace saved = WorkspaceFixture::workspace();
        // A day on another production and date, with one person, so the reopened store can be told
        // from one on the fixture's usual day.
        saved.days.append(SessionDay(readOnly, QStringLiteral("2026-03-06"),
                                     {WorkspaceFixture::person("r-2")}, WorkspaceFixture::now - 60, 1));
        DudidirStore &store = harness.startSignedIn(saved);
        store.setProductionId(readOnly);
        store.setDate(QStringLiteral("2026-03-06"));
        store.startPublicDisplay(QStringLiteral("lobby"));
        QCOMPARE(store.error(), std::nullopt);

        // The reference named store dangles from here on. The second store has to find the lock in
        // the vault.
        harness.store.reset();
        DudidirStore &again = harness.start();
        QVERIFY(again.workspace());
        QCOMPARE(again.workspace()->publicDisplay,
                 PublicDisplay(QStringLiteral("lobby"), readOnly, QStringLiteral("2026-03-06")));
        QCOMPARE(again.productionId(), readOnly);
        QCOMPARE(again.date(), QStringLiteral("2026-03-06"));
        QCOMPARE(again.people().size(), 1);
    }

    void leave_data() {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("owner confirmed") << true << false;
        QTest::newRow("cancelled or wrong password") << false << false;
        QTest::newRow("the save fails") << true << true;
    }

    // The lock is written into the saved workspace directly, so this test does not depend on
    // startPublicDisplay working.
    void leave() {
        QFETCH(bool, completed);
        QFETCH(bool, saveFails);
        const FixedClock clock;
        StoreHarness harness;
        Workspace saved = WorkspaceFixture::workspace();
        saved.publicDisplay = PublicDisplay(QStringLiteral("kiosk"), production, date);
        DudidirStore &store = harness.startSignedIn(saved);
        store.setScreen(Screen::kiosk);
        // Success must clear this alert and failure must replace it, so an untouched error fails
        // every row.
        store.setError(QStringLiteral("A standing alert"));
        harness.owner->answer = completed;
        if (saveFails)
            breakSaving(harness.vault());
        const Workspace before = *store.workspace();

        runTask(store.leavePublicDisplay());
        QCOMPARE(harness.owner->reasons, QStringList{reason});
        if (completed && !saveFails) {
            QCOMPARE(store.workspace()->publicDisplay, std::nullopt);
            QCOMPARE(*harness.saved(), *store.workspace());
            QCOMPARE(store.error(), std::nullopt);
            QCOMPARE(store.screen(), Screen::roster);
            return;
        }
        // A confirmed owner with a failed save ends here too: the lock stays in memory and the
        // screen does not move, just as after a cancel.
        QCOMPARE(store.error(), stillLocked);
        QCOMPARE(*store.workspace(), before);
        QCOMPARE(store.screen(), Screen::kiosk);
        if (!saveFails)
            QCOMPARE(harness.saved()->publicDisplay, saved.publicDisplay);
    }

    // Nothing changes while the owner is being asked; the answer decides.
    void leaveWaitsForTheOwner() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace saved = WorkspaceFixture::workspace();
        saved.publicDisplay = PublicDisplay(QStringLiteral("lobby"), production, date);
        DudidirStore &store = harness.startSignedIn(saved);
        // Without a preset answer the fake keeps the question open until settle is called.
        harness.owner->answer.reset();

        bool done = false;
        auto leaving = flagWhenDone(store.leavePublicDisplay(), done);
        QVERIFY(harness.owner->isWaiting());
        // Running the event loop gives an unlock that does not wait for the answer the chance to
        // show itself.
        QVERIFY(handlePostedEvents());
        QVERIFY(!done);
        QCOMPARE(store.workspace()->publicDisplay, saved.publicDisplay);
        harness.owner->settle(true);
        QTRY_VERIFY(done);
        QCOMPARE(store.workspace()->publicDisplay, std::nullopt);
        QCOMPARE(store.screen(), Screen::roster);
    }

    // With nothing saved the store starts without a workspace, and leaving must end like a failed
    // attempt instead of reading one.
    void leaveWithoutAWorkspace() {
        StoreHarness harness;
        DudidirStore &store = harness.start();
        QVERIFY(!store.workspace());
        runTask(store.leavePublicDisplay());
        QCOMPARE(store.error(), stillLocked);
        QCOMPARE(store.screen(), Screen::today);
    }

    // The store going away while the owner is asked ends the question and touches nothing.
    void storeGoesAwayWhileAsking() {
        const FixedClock clock;
        StoreHarness harness;
        Workspace saved = WorkspaceFixture::workspace();
        saved.publicDisplay = PublicDisplay(QStringLiteral("lobby"), production, date);
        harness.startSignedIn(saved);
        harness.owner->answer.reset();
        bool done = false;
        auto leaving = flagWhenDone(harness.store->leavePublicDisplay(), done);
        FakeOwnerAuthentication *owner = harness.owner;
        QVERIFY(owner->isWaiting());
        harness.store.reset();
        // The task has to finish although its store is destroyed. What is left to compare is the
        // vault, which must still hold the lock.
        QTRY_VERIFY(done);
        QCOMPARE(harness.saved()->publicDisplay, saved.publicDisplay);
    }

    // The application's password dialog follows the store's prompt: it opens with the reason, hands back what
    // was typed, and a cancel or Escape answers with nothing.
    void passwordDialog() {
        StoreHarness harness;
        DudidirStore &store = harness.start();
        OwnerPasswordPrompt &prompt = *store.ownerPrompt();
        // Declared after the harness, so the page is destroyed before the store and its prompt.
        QmlPage page;
        QQuickItem *root = page.load("OwnerPasswordDialog");
        QVERIFY(root);
        QObject *dialog = root->findChild<QObject *>("ownerDialog");
        QVERIFY(dialog);
        QVERIFY(!dialog->property("visible").toBool());

        // A QCoro task starts running when called, so the dialog opens now; runTask collects the
        // answer further down.
        QCoro::Task<std::optional<QString>> asked = prompt.ask(reason);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QQuickItem *field = page.find("ownerPassword");
        QVERIFY(field);
        QTRY_VERIFY(field->isVisible());
        QTRY_VERIFY(field->hasActiveFocus());
        page.shot("OwnerPasswordDialog");
        // The keys go to the window and reach whichever item has focus, hence the wait above.
        // Sending one QChar at a time works because the check mark is a single UTF-16 unit.
        for (const QChar typed : QStringLiteral("s3cret ✓"))
            QTest::sendKeyEvent(QTest::Click, page.window(), Qt::Key_unknown, QString(typed), Qt::NoModifier);
        QVERIFY(page.click(page.find("ownerUnlock")));
        QCOMPARE(runTask(std::move(asked)), std::optional<QString>(QStringLiteral("s3cret ✓")));
        QVERIFY(!prompt.isOpen());
        QTRY_VERIFY(!field->isVisible());

        // Opened again: the field starts empty.
        QCoro::Task<std::optional<QString>> again = prompt.ask(reason);
        QTRY_VERIFY(field->isVisible());
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(page.click(page.find("ownerCancel")));
        QCOMPARE(runTask(std::move(again)), std::nullopt);

        QCoro::Task<std::optional<QString>> escaped = prompt.ask(reason);
        // Visible is not enough here: Escape sent before the field has focus could miss the
        // dialog.
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(page.window(), Qt::Key_Escape);
        QCOMPARE(runTask(std::move(escaped)), std::nullopt);
        QTRY_VERIFY(!field->isVisible());
        QVERIFY(page.settle());
    }
};

int main(int argc, char *argv[]) {
    // The application must exist before the tests, which need its event loop and a window. qExec
    // returns the number of failures, so a failed test gives a nonzero exit code.
    QGuiApplication app(argc, argv);
    TstAppStoreDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_store_display.moc"
