/*
 * Checks the plain copies that a DudidirStore makes of sealed takes and scripts: where they land,
 * with which rights, when none may be left behind and what a sweep removes. Tests pin the clock,
 * call open() to save a signed-in workspace, seal the media and start the store, and then run the
 * store's tasks to their end. A refused or interrupted call must end in an error text and leave
 * both the store's list and the disk without a copy.
 */
#include "Clock.h"
#include "DudidirError.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "Text.h"
#include "WorkspaceFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using WorkspaceFixture::FixedClock;

namespace {

// Sealed media of the fixture: a take of the editable production, one of the view-only production, and a
// script of "a-room".
const QString takeMedia = QStringLiteral("0A5E1C1E-0000-4000-8000-000000000001");
const QString otherMedia = QStringLiteral("0A5E1C1E-0000-4000-8000-000000000002");
const QString scriptMedia = QStringLiteral("0A5E1C1E-0000-4000-8000-000000000003");
// Both takes are sealed with these same bytes, so comparing content shows that a copy is whole but
// not which take it came from.
const QByteArray takeBytes = QByteArray(300'000, 'v');
const QByteArray scriptBytes = QByteArray("%PDF-1.4 the sides");

// The id is used three times: as the first argument, inside the file name and as the last
// argument. open() seals the media under the same id, which is how a take built here finds its
// bytes. The .mov ending is the one the playback copy is checked for.
Take takeOf(const QString &id, const QString &production) {
    return Take(id, production, QStringLiteral("a-room"), QStringLiteral("First a-room Last"),
                QStringLiteral("Role"), 1, 3, QStringLiteral("dudidir-") + id + QStringLiteral(".mov"), id);
}

// Built anew on each call with equal values, so what a test passes to document() matches what the
// workspace lists. The "retitled" and "renamed" rows change just one of these fields.
SavedDocument script() {
    return SavedDocument(scriptMedia, QStringLiteral("Sides"), QStringLiteral("sides.pdf"));
}

// Gives the workspace two takes in two different productions, and one script shared by two people.
// The refusal rows rely on this: the media is sealed and listed in each case, so only the scope
// differs.
Workspace playableWorkspace() {
    Workspace workspace = WorkspaceFixture::workspace();
    workspace.takes = {takeOf(takeMedia, WorkspaceFixture::production),
                       takeOf(otherMedia, WorkspaceFixture::readOnly)};
    WorkspaceFixture::personOf(workspace, QStringLiteral("a-room")).documents =
        QList<SavedDocument>{script()};
    // "r-1" has the very same script as "a-room". The "other person" row is therefore refused
    // because of the person and not because the document is absent from their list.
    WorkspaceFixture::personOf(workspace, QStringLiteral("r-1")).documents = QList<SavedDocument>{script()};
    return workspace;
}

// The fixture signed in and restored, with its media sealed in the vault.
DudidirStore &open(StoreHarness &harness) {
    // The order matters: start() restores what was saved, so the workspace has to be on disk
    // first, and the media is sealed before a test can ask for it.
    harness.saveSignedIn(playableWorkspace());
    for (const QString &id : {takeMedia, otherMedia})
        StoreHarness::seal(id, takeBytes);
    StoreHarness::seal(scriptMedia, scriptBytes);
    DudidirStore &store = harness.start();
    // Delivers the events that starting the store has queued, so that none of them arrives in the
    // middle of a test's first call.
    handlePostedEvents();
    return store;
}

// Looks the person up in the store's own list and returns a copy, which stays usable after the
// store changes. Without a match the result is a default-built Person and no error is raised.
Person roomPerson(const DudidirStore &store) {
    for (const Person &person : store.people()) {
        if (person.id == QLatin1String("a-room"))
            return person;
    }
    return {};
}

} // namespace

// Each test slot builds its own clock, harness and store, so the tests do not depend on their
// order. QTest runs a slot once for each row of the slot with the same name plus _data.
class TstAppPlayback : public QObject {
    Q_OBJECT

private slots:
    // Unseals the same take twice and a script once, then checks the three files as one set: their
    // place, name, rights, ending and bytes.
    void copiesAreFreshPlainFilesOfTheVault() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = open(harness);
        const QString root = harness.vault().root();
        const Take take = takeOf(takeMedia, WorkspaceFixture::production);

        const QString first = runTask(store.playback(take));
        const QString second = runTask(store.playback(take));
        const QString sides = runTask(store.document(script(), roomPerson(store)));

        // A second playback of the same take gets a file of its own and does not hand out the
        // first path again.
        QVERIFY(first != second);
        // The store's list holds the paths in the order in which they were made, with the two
        // copies of one take as separate entries.
        QCOMPARE(store.playbackFiles(), (QStringList{first, second, sides}));
        // The mask 0x0FFF used below drops the Owner flags (0x4000 and 0x2000), which Qt can
        // report beside the User flags for a file of one's own. Group and other rights stay inside
        // the mask, so any of them would fail the comparison.
        for (const QString &path : {first, second, sides}) {
            const QFileInfo file(path);
            QCOMPARE(file.path(), root);
            QVERIFY(file.fileName().startsWith("playback-"));
            // Readable and writable by this user only.
            QCOMPARE(file.permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        }
        QVERIFY(first.endsWith(".mov") && sides.endsWith(".pdf"));
        QCOMPARE(StoreHarness::contentOf(first), takeBytes);
        QCOMPARE(StoreHarness::contentOf(second), takeBytes);
        QCOMPARE(StoreHarness::contentOf(sides), scriptBytes);
    }

    // A row names the situation to set up, the call to make and the whole error text to expect. An
    // empty situation leaves the store as open() made it, and an empty expected text accepts any
    // error.
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");
        // The texts are asked from DudidirError itself, so the rows stay right when the wording
        // changes.
        const QString scope = DudidirError::scope().errorDescription();
        const QString expired = DudidirError::expired().errorDescription();
        QTest::newRow("a take of another production") << ""
                                                      << "other take" << scope;
        QTest::newRow("playback without a vault") << "signed out"
                                                  << "take" << scope;
        QTest::newRow("playback after the access window") << "late"
                                                          << "take" << expired;
        QTest::newRow("playback of a revoked workspace") << "revoked"
                                                         << "take" << expired;
        QTest::newRow("a script with another title") << ""
                                                     << "retitled" << scope;
        QTest::newRow("a script with another file name") << ""
                                                         << "renamed" << scope;
        QTest::newRow("a script of a person not on this day") << ""
                                                              << "other person" << scope;
        QTest::newRow("a script without a vault") << "signed out"
                                                  << "script" << scope;
        QTest::newRow("a script after the access window") << "late"
                                                          << "script" << expired;
        // The vault's own error, whatever it says.
        QTest::newRow("a script never sealed") << ""
                                               << "unsealed"
                                               << "";
    }

    // Opens the store, brings it into the row's situation, makes one call and compares how it
    // ended. The last two checks hold for every row, whatever the error was.
    void refusalsWriteNothing() {
        QFETCH(QString, situation);
        QFETCH(QString, call);
        QFETCH(QString, expected);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = open(harness);
        // Taken before the situation is set up, so the script rows still pass the same person
        // after a sign-out.
        const Person room = roomPerson(store);
        if (situation == "signed out")
            store.signOut();
        // The clock moves only after the store has started, so the workspace was restored in time
        // and it is the call itself that meets the later hour.
        if (situation == "late")
            Clock::set([] { return WorkspaceFixture::now + 259201; });
        if (situation == "revoked") {
            // Marked revoked in the open workspace, as a lock that could not close it would leave it.
            Workspace revoked = *store.workspace();
            // The workspace is copied, changed and set again as a whole, so the store learns of
            // the change through setWorkspace().
            revoked.accessRevoked = true;
            store.setWorkspace(revoked);
        }

        // Holds how the call ended as text: "ok" when no error came, otherwise the error's
        // description.
        QString result;
        if (call == "take" || call == "other take") {
            const Take take =
                takeOf(call == "take" ? takeMedia : otherMedia,
                       call == "take" ? WorkspaceFixture::production : WorkspaceFixture::readOnly);
            result = StoreHarness::outcome([&] { runTask(store.playback(take)); });
        } else {
            // Every other call word ends up here. "script" matches none of the conditions below
            // and passes the unchanged document and person, so its rows are refused by their
            // situation alone.
            SavedDocument document = script();
            Person person = room;
            if (call == "retitled")
                document.title = "Other sides";
            if (call == "renamed")
                document.fileName = "other.pdf";
            if (call == "other person")
                person = WorkspaceFixture::person("r-1");
            if (call == "unsealed") {
                // Adds a document to the person's list under a new id for which nothing was
                // sealed. The row expects an error without saying which.
                Workspace workspace = *store.workspace();
                const SavedDocument missing(Text::newUuid(), "Missing", "missing.pdf");
                // The arrow reads an optional list, which must be set at this point;
                // playableWorkspace() has filled it for "a-room".
                WorkspaceFixture::personOf(workspace, "a-room").documents->append(missing);
                store.setWorkspace(workspace);
                document = missing;
            }
            result = StoreHarness::outcome([&] { runTask(store.document(document, person)); });
        }

        if (expected.isEmpty())
            QVERIFY(result != "ok");
        else
            QCOMPARE(result, expected);
        // The store's list and the disk are asked separately, so a copy that was written but not
        // listed is found too.
        QVERIFY(store.playbackFiles().isEmpty());
        QCOMPARE(StoreHarness::plainCopies(), QStringList());
    }

    // Each row pairs a call with a change made before that call is finished. All of them must end
    // in the same "changed" error.
    void aSignInChangeWhileUnsealingLeavesNoCopy_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("change");
        QTest::newRow("playback, client reset") << "take"
                                                << "reset";
        QTest::newRow("playback, access revoked") << "take"
                                                  << "revoked";
        QTest::newRow("playback, another owner's workspace") << "take"
                                                             << "another owner";
        QTest::newRow("script, client reset") << "script"
                                              << "reset";
        QTest::newRow("script, access revoked") << "script"
                                                << "revoked";
    }

    // Starts the unsealing, changes the sign-in, and only then lets the task finish. No event loop
    // runs between the start and the change, so the task cannot come back to the main thread and
    // complete first.
    void aSignInChangeWhileUnsealingLeavesNoCopy() {
        QFETCH(QString, call);
        QFETCH(QString, change);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = open(harness);

        // Under way: the copy is being written off the main thread.
        QCoro::Task<QString> unsealing = call == "take"
                                             ? store.playback(takeOf(takeMedia, WorkspaceFixture::production))
                                             : store.document(script(), roomPerson(store));
        if (change == "reset") {
            store.api().reset();
        } else if (change == "revoked") {
            store.revokeAccess();
        } else {
            // The same workspace under a different owner id: takes and scripts are equal, so the
            // owner alone has to make the running task fail.
            Workspace other = playableWorkspace();
            other.ownerId = QStringLiteral("owner-2");
            store.setWorkspace(other);
        }

        // A task can be moved but not copied. It is handed to runTask() here and must not be used
        // afterwards.
        QCOMPARE(StoreHarness::outcome([&] { runTask(std::move(unsealing)); }),
                 DudidirError::changed().errorDescription());
        QVERIFY(store.playbackFiles().isEmpty());
        QCOMPARE(StoreHarness::plainCopies(), QStringList());
    }

    // Puts files of several kinds side by side in the vault's folder, sweeps once, and compares
    // the complete listing with what has to stay.
    void theSweepRemovesPlainCopiesOnly() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = open(harness);
        const Vault vault = harness.vault();
        const QString root = vault.root();
        const QString played = runTask(store.playback(takeOf(takeMedia, WorkspaceFixture::production)));
        const QString shown = runTask(store.document(script(), roomPerson(store)));
        // A new id that no sealed file has, so the receipt and the capture belong to a take still
        // waiting to be sealed and can be told apart from the fixture's media.
        const Take left = takeOf(Text::newUuid(), WorkspaceFixture::production);
        vault.saveCaptureReceipt(left);
        QFile capture(vault.captureURL(left.id));
        QVERIFY(capture.open(QIODevice::WriteOnly));
        capture.close();
        // Three forms of leftover name: the start "upload-", the ending ".upload" and the start
        // "playback-". Each file is closed when its QFile leaves the loop body, before the sweep
        // runs.
        for (const char *name : {"upload-media-1.mov", "2B.upload", "playback-slate-3.mp4"}) {
            QFile leftover(root + "/" + QLatin1String(name));
            QVERIFY(leftover.open(QIODevice::WriteOnly));
        }

        store.cleanPlaybackFiles();

        // The listing is compared whole, so a file too many fails as well as one too few. None of
        // the three leftovers and neither of the two played copies appears in it.
        QStringList expected{"Captures",
                             left.id + ".receipt",
                             "lock",
                             "take-" + otherMedia,
                             "take-" + scriptMedia,
                             "take-" + takeMedia,
                             "workspace-previous.aes",
                             "workspace.aes"};
        // The place of the receipt depends on a random id, so the order can only be settled by
        // sorting at run time.
        expected.sort();
        QCOMPARE(folderEntries(root), expected);
        QVERIFY(QFile::exists(vault.captureURL(left.id)));
        // The list keeps what it handed out until sign-out.
        QCOMPARE(store.playbackFiles(), (QStringList{played, shown}));

        // Without a vault there is nothing to sweep.
        store.signOut();
        // Has the same start of name as a leftover that the sweep removed above, so its survival
        // comes from the sign-out and not from its name.
        QFile later(root + "/playback-4.mov");
        QVERIFY(later.open(QIODevice::WriteOnly));
        later.close();
        store.cleanPlaybackFiles();
        QVERIFY(later.exists());
    }
};

// Supplies main() with an application object. The moc file is included below because a Q_OBJECT
// class declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TstAppPlayback)
#include "tst_app_playback.moc"
