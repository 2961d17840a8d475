/*
 * Checks how a store enters, keeps and leaves alone a rehearsal: a workspace of fictional data
 * with its own owner and vault. A case prepares vaults through the harness, starts a store, calls
 * openRehearsal and then compares three places that must agree: the published workspace, the vault
 * saved for that owner and the "active-owner" secret. The service log and the list of requested
 * URLs show whether anything went out. A refused or failed opening must leave all three places on
 * the signed-in owner.
 */
#include "Clock.h"
#include "DudidirError.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QGuiApplication>

#include <QTest>
#include <algorithm>

using WorkspaceFixture::FixedClock;

namespace {

// Expected word for word after an opening and after a restart that finds a rehearsal active.
const QString rehearsalNotice = QStringLiteral("Local rehearsal · fictional data · nothing is sent to ORV");

// A signed-in store on the fixture's workspace, with a selection and a page of its own.
DudidirStore &signedIn(StoreHarness &harness) {
    // The roster page differs from the page a rehearsal opens on, so a test can see the page
    // change while the selection stays.
    DudidirStore &store = harness.startSignedIn();
    store.setScreen(Screen::roster);
    store.setSelectedPersonId(QStringLiteral("a-waiting"));
    return store;
}

} // namespace

// Cases declare the clock before the harness, so time is already fixed when the store starts and
// is still fixed while the harness is torn down.
class TstAppStoreRehearsal : public QObject {
    Q_OBJECT

private slots:
    // The first opening replaces the signed-in workspace with fictional data, on its first production and
    // day, and never reaches the service.
    void firstOpeningBuildsFictionalData() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        harness.settle();
        // Start-up sends requests of its own. Once they have settled the log is emptied, and the
        // URL count and epoch are noted, so later differences can only come from the opening.
        harness.service.clearLog();
        const qsizetype asked = harness.network->originalUrls().size();
        const int epoch = store.api().epoch();

        store.openRehearsal();
        QCOMPARE(store.error(), std::nullopt);
        // A second build of the fictional day serves as the expected value. Productions are
        // compared whole, days only by their number.
        const Workspace fictional = Workspace::rehearsalDay();
        QVERIFY(store.workspace());
        QVERIFY(store.workspace()->rehearsal);
        QCOMPARE(store.workspace()->ownerId, Workspace::rehearsalOwner);
        QCOMPARE(store.workspace()->productions, fictional.productions);
        QCOMPARE(store.workspace()->days.size(), fictional.days.size());
        QCOMPARE(store.productionId(), fictional.productions.first().id);
        QCOMPARE(store.date(), fictional.days.first().date);
        QCOMPARE(store.people().size(), 8);
        QCOMPARE(store.screen(), Screen::today);
        QCOMPARE(store.notice(), rehearsalNotice);
        // The rest of the state stays as it was.
        QCOMPARE(store.selectedPersonId(), QStringLiteral("a-waiting"));
        // What is published must equal what the rehearsal owner's vault holds, and the secret must
        // name that owner, since a restart relies on both to come back to the rehearsal.
        QCOMPARE(*harness.saved(Workspace::rehearsalOwner), *store.workspace());
        QCOMPARE(Secrets::read(QStringLiteral("active-owner")), Workspace::rehearsalOwner.toUtf8());
        // The sign-in itself survives: the refresh item is still stored even though the epoch has
        // moved on.
        QVERIFY(StoreHarness::hasItem(QStringLiteral("refresh")));
        QVERIFY(store.api().epoch() != epoch);
        // The signed-in owner's work stays in its own vault.
        QCOMPARE(*harness.saved(), WorkspaceFixture::workspace());

        // Settling again gives a late request time to show up before the log and the URL count are
        // checked.
        harness.settle();
        QVERIFY(harness.service.requests().isEmpty());
        QCOMPARE(harness.network->originalUrls().size(), asked);
    }

    // Later openings and restarts continue where the last rehearsal stopped, however long ago that was.
    void rehearsalPersists() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.start();
        store.openRehearsal();
        Profile edited = store.workspace()->profile;
        edited.position = QStringLiteral("Reader");
        runTask(store.saveProfile(edited));
        // This is a copy because the reset on the next line ends the store that the reference
        // points into.
        const Workspace changed = *store.workspace();
        harness.store.reset();

        // Thirty days later: 30 * 86400 = 2,592,000 seconds are added to the fixture's time before
        // the store starts again.
        Clock::set([] { return WorkspaceFixture::now + 30 * 86400; });
        DudidirStore &restarted = harness.start();
        QVERIFY(restarted.workspace());
        QVERIFY(restarted.workspace()->rehearsal);
        QCOMPARE(restarted.workspace()->profile.position, QStringLiteral("Reader"));
        QCOMPARE(restarted.notice(), rehearsalNotice);
        harness.store.reset();

        // Started this way the store has no workspace, although the rehearsal is still in its
        // vault, so it is openRehearsal that has to load it.
        DudidirStore &reopened = harness.start({}, false);
        QVERIFY(!reopened.workspace());
        reopened.openRehearsal();
        // The whole workspace is compared with the vault, but only profile and days with the
        // earlier copy, because a save carries its own last-open time and the clock has moved
        // since.
        QCOMPARE(*reopened.workspace(), *harness.saved(Workspace::rehearsalOwner));
        QCOMPARE(reopened.workspace()->profile, changed.profile);
        QCOMPARE(reopened.workspace()->days, changed.days);
        harness.settle();
        QVERIFY(harness.service.requests().isEmpty());
    }

    // Work done in a rehearsal is saved in its vault and queued like any other, but nothing of it is sent.
    void rehearsalWorkIsNeverSent() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.start({}, false);
        store.openRehearsal();
        // Keeping the list in a local gives both iterators one container and keeps the found
        // person valid while act replaces the workspace.
        const RecordList<Person> people = store.people();
        const auto scheduled = std::find_if(people.cbegin(), people.cend(), [](const Person &person) {
            return person.arrival() == Arrival::scheduled;
        });
        QVERIFY(scheduled != people.cend());
        const bool acted = store.act(QStringLiteral("checkIn"), *scheduled);
        // On failure the store's own error text becomes the test message, or an empty string if
        // there is none.
        QVERIFY2(acted, qPrintable(store.error().value_or(QString())));
        QCOMPARE(store.pendingCount(), 1);
        // The live tick and sync with either argument are all tried, and the one queued action
        // must still be pending after them.
        runTask(store.liveRoomTick());
        runTask(store.sync(false));
        runTask(store.sync(true));
        harness.settle();

        QVERIFY(harness.service.requests().isEmpty());
        QVERIFY(harness.network->originalUrls().isEmpty());
        QCOMPARE(store.pendingCount(), 1);
        QCOMPARE(*harness.saved(Workspace::rehearsalOwner), *store.workspace());
    }

    // A stored rehearsal that has nothing to open on starts again from fresh fictional data.
    void storedRehearsalWithoutProductionOrDay_data() {
        QTest::addColumn<bool>("productions");
        QTest::addColumn<bool>("days");
        QTest::newRow("no production") << false << true;
        QTest::newRow("no day") << true << false;
        QTest::newRow("neither") << false << false;
    }

    void storedRehearsalWithoutProductionOrDay() {
        // True means the part is kept, so the row "neither" empties both lists.
        QFETCH(bool, productions);
        QFETCH(bool, days);
        const FixedClock clock;
        StoreHarness harness;
        Workspace stored = Workspace::rehearsalDay();
        if (!productions)
            stored.productions.clear();
        if (!days)
            stored.days.clear();
        // Saved before the store starts, so the opening meets an incomplete rehearsal instead of
        // an empty vault.
        StoreHarness::vault(Workspace::rehearsalOwner).save(stored);

        DudidirStore &store = harness.start({}, false);
        store.openRehearsal();
        QCOMPARE(store.error(), std::nullopt);
        // With no production or no day there would be no first id or first date to select, so the
        // stored copy is replaced and the vault must hold the replacement.
        const Workspace fresh = Workspace::rehearsalDay();
        QCOMPARE(store.workspace()->productions, fresh.productions);
        QCOMPARE(store.workspace()->days.size(), fresh.days.size());
        QCOMPARE(store.productionId(), fresh.productions.first().id);
        QCOMPARE(store.date(), fresh.days.first().date);
        QCOMPARE(*harness.saved(Workspace::rehearsalOwner), *store.workspace());
    }

    // Any one of these flags is enough to refuse an opening, so each row raises just one.
    void nothingWhileBusy_data() {
        QTest::addColumn<QString>("flag");
        QTest::newRow("busy") << "busy";
        QTest::newRow("recording") << "recording";
        QTest::newRow("syncing") << "syncing";
    }

    void nothingWhileBusy() {
        QFETCH(QString, flag);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = signedIn(harness);
        if (flag == "busy")
            store.setBusy(true);
        if (flag == "recording")
            store.setIsRecording(true);
        if (flag == "syncing")
            store.setSyncing(true);
        const int epoch = store.api().epoch();
        // A notice set beforehand shows that the refusal is silent: it neither replaces the notice
        // nor sets an error.
        store.setNotice(QStringLiteral("Earlier notice"));

        store.openRehearsal();
        QCOMPARE(*store.workspace(), *harness.saved());
        QCOMPARE(store.workspace()->ownerId, WorkspaceFixture::owner);
        QCOMPARE(store.api().epoch(), epoch);
        QCOMPARE(store.notice(), QStringLiteral("Earlier notice"));
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(Secrets::read(QStringLiteral("active-owner")), WorkspaceFixture::owner.toUtf8());
        // No vault content exists for the rehearsal owner, so the refusal comes before anything is
        // saved for it.
        QVERIFY(!harness.saved(Workspace::rehearsalOwner));
    }

    // A rehearsal vault that cannot be opened is reported; the store keeps what it had.
    void vaultFailureKeepsTheStore() {
        const FixedClock clock;
        StoreHarness harness;
        // The workspace is saved by hand because this case starts the store with dependencies of
        // its own.
        harness.saveSignedIn(WorkspaceFixture::workspace());
        DudidirStore::Dependencies dependencies;
        // Only the rehearsal owner's vault fails. The signed-in owner gets a real one, otherwise
        // the start itself would already break.
        dependencies.openVault = [](const QString &owner) {
            if (owner == Workspace::rehearsalOwner)
                throw DudidirError::invalid(QStringLiteral("There is not enough space to save this work."));
            return Vault(owner);
        };
        DudidirStore &store = harness.start(std::move(dependencies));
        QVERIFY(store.workspace());
        const Workspace before = *store.workspace();

        store.openRehearsal();
        QCOMPARE(store.error(), QStringLiteral("There is not enough space to save this work."));
        QCOMPARE(*store.workspace(), before);
        // Workspace, vault and active owner move together or not at all. If one had switched
        // before the failure, later saves could land under the wrong owner.
        QCOMPARE(store.vault()->owner(), WorkspaceFixture::owner);
        QCOMPARE(Secrets::read(QStringLiteral("active-owner")), WorkspaceFixture::owner.toUtf8());
    }
};

// The application object has to exist before the test object and outlive it. The result of qExec
// is the exit code, so a failed case makes the program fail.
int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TstAppStoreRehearsal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_store_rehearsal.moc"
