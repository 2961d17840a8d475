/*
 * Drives the capture path of the store from start to recovery against a real vault folder,
 * checking both the workspace in memory and what lies on disk. A take begins with a receipt and an
 * address for the camera. Finishing then checks the recording, seals it, saves the workspace with
 * the take and a queued operation, and last removes the receipt and the plain file. The tests
 * break this chain at different points and check that a take is either fully saved or still has
 * its receipt and recording. The recording flag is shared by capture and recovery, so neither may
 * run while the other holds it.
 */
#include "Clock.h"
#include "DudidirError.h"
#include "FileError.h"
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "RecordingSlates.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "Text.h"
#include "WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using WorkspaceFixture::FixedClock;

namespace {

// The free space limit is exclusive: the tests have exactly this many bytes refused and one byte
// more accepted.
constexpr qint64 gib = 1'073'741'824;
// These texts are compared word for word with what the store reports, so a changed wording in the
// store has to be changed here too.
const QString busyText = QStringLiteral("A recording is already in progress.");
const QString spaceText = QStringLiteral("Free up at least 1 GB before recording a take.");
const QString unplayableText =
    QStringLiteral("A downloaded recording is not playable. The session has not been marked ready offline.");
const QString recoveredText = QStringLiteral("Recovered after interruption · review before uploading");

// The new id serves three times: as the take's id, inside its file name and as its encrypted name.
// The talent name is built from the person's id, so "a-room" gives "First a-room Last", the form
// beginCapture is later expected to produce for the same person.
Take earlierTake(const QString &person, const QString &production, int number) {
    const QString id = Text::newUuid();
    return Take(id, production, person, QStringLiteral("First ") + person + QStringLiteral(" Last"),
                QStringLiteral("Role"), number, 12, QStringLiteral("dudidir-") + id + QStringLiteral(".mov"),
                id);
}

// The fixture's workspace with takes already recorded: "a-room" has 1, 2 and 5 on the editable production
// and 9 on the read-only one; "a-waiting" has 7.
Workspace recordedWorkspace() {
    // The order of the takes matters for the numbering tests. For "a-room" the editable production
    // holds 1, 5, 2, so the next number is 6 only if the largest is used: counting would give 4,
    // taking the last would give 3, and letting the read-only production's 9 in would give 10.
    Workspace workspace = WorkspaceFixture::workspace();
    // The logo and the location below are there to turn up in the slate that beginCapture attaches
    // to a take.
    workspace.productions[0].organizationLogo = QByteArray("logo bytes");
    WorkspaceFixture::personOf(workspace, QStringLiteral("a-room")).location = QStringLiteral("Studio B");
    const QString p = WorkspaceFixture::production;
    workspace.takes = {earlierTake("a-room", p, 1), earlierTake("a-room", p, 5),
                       earlierTake("a-room", WorkspaceFixture::readOnly, 9), earlierTake("a-waiting", p, 7),
                       earlierTake("a-room", p, 2)};
    return workspace;
}

// Sorting makes two lists comparable by content alone, since the order in which the vault lists
// its receipts is not part of what is tested.
QStringList takeIds(const RecordList<Take> &takes) {
    QStringList found;
    for (const Take &take : takes)
        found.append(take.id);
    found.sort();
    return found;
}

// A failed QVERIFY in here returns from this helper only; the calling test is marked as failed but
// runs on. The file is closed when the QFile goes out of scope, so the content is complete once
// the call returns.
void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A short, small movie: what the camera leaves at the capture address.
MediaFixtures::Movie shortMovie() {
    // The one second is relied on: finished takes are expected to last about 1.0 without slates,
    // and 1 plus both cards with them.
    MediaFixtures::Movie movie;
    movie.seconds = 1;
    movie.width = 320;
    movie.height = 240;
    return movie;
}

// Looks the person up as the store currently shows them, with any location the workspace added.
// Someone who is not on the roster comes from the fixture instead, which lets a test offer the
// store a person it must refuse.
Person onRoster(const DudidirStore &store, const QString &id) {
    for (const Person &person : store.people()) {
        if (person.id == id)
            return person;
    }
    return WorkspaceFixture::person(id);
}

} // namespace

// QtTest runs each private slot as a test and calls it once per row of the slot with the same name
// and the ending _data. Every test makes its own clock and harness, so none depends on what
// another left. The clock is declared before the harness and therefore outlives the store that
// reads it.
class TstAppCapture : public QObject {
    Q_OBJECT

private slots:
    // An empty situation leaves the store ready to record, so that the person alone is the reason
    // for the refusal. The two rows with "r-1" and the scope text differ in the selected
    // production: in the first it is the view-only one, in the second the editable one is still
    // selected.
    void beginRefusesAndCreatesNothing_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("expected");
        const QString scope = DudidirError::scope().errorDescription();
        QTest::newRow("recording") << "recording"
                                   << "a-room" << busyText;
        QTest::newRow("busy") << "busy"
                              << "a-room" << busyText;
        QTest::newRow("syncing") << "syncing"
                                 << "a-room" << busyText;
        QTest::newRow("lobby board") << "lobby"
                                     << "a-room" << busyText;
        QTest::newRow("self check-in kiosk") << "kiosk"
                                             << "a-room" << busyText;
        QTest::newRow("no vault") << "signed out"
                                  << "a-room" << busyText;
        QTest::newRow("access window over") << "expired"
                                            << "a-room" << DudidirError::expired().errorDescription();
        QTest::newRow("view-only production") << "read-only"
                                              << "r-1" << scope;
        QTest::newRow("off the roster") << ""
                                        << "a-absent" << scope;
        QTest::newRow("a person of another day") << ""
                                                 << "r-1" << scope;
        QTest::newRow("exactly 1 GiB free") << "1 GiB"
                                            << "a-room" << spaceText;
        QTest::newRow("free space unknown") << "unknown"
                                            << "a-room" << spaceText;
        // The expected text is built from the same error code and words that the free space
        // callback throws, so the row passes only if the original error reaches the caller
        // unchanged.
        QTest::newRow("volume unreadable")
            << "unreadable"
            << "a-room" << QString::fromUtf8(FileError(EACCES, "read the free space of", "vault").what());
    }

    // A refusal must leave no trace: the recording flag keeps its value, no capture folder appears
    // and no receipt is written.
    void beginRefusesAndCreatesNothing() {
        QFETCH(QString, situation);
        QFETCH(QString, person);
        QFETCH(QString, expected);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = recordedWorkspace();
        // The public display is part of the workspace, so it has to be set before the harness
        // saves and restores it; the other situations are applied to the running store further
        // down.
        if (situation == "lobby" || situation == "kiosk")
            workspace.publicDisplay =
                PublicDisplay(situation, WorkspaceFixture::production, WorkspaceFixture::date);
        // The callback takes a copy of the situation and answers with plenty of space except in
        // the three rows about space, so no other row can be refused for lack of it.
        DudidirStore &store =
            harness.startRestored(workspace, [situation](const QString &) -> std::optional<qint64> {
                if (situation == "1 GiB")
                    return gib;
                if (situation == "unknown")
                    return std::nullopt;
                if (situation == "unreadable")
                    throw FileError(EACCES, "read the free space of", "vault");
                return 64 * gib;
            });
        // The workspace must have opened normally before a situation is applied; otherwise a
        // failed restore could pass for the refusal being tested.
        QVERIFY(store.workspace());
        if (situation == "recording")
            store.setIsRecording(true);
        if (situation == "busy")
            store.setBusy(true);
        if (situation == "syncing")
            store.setSyncing(true);
        if (situation == "signed out")
            store.signOut();
        if (situation == "read-only")
            store.setProductionId(WorkspaceFixture::readOnly);
        // The clock moves on only after the restore, so the access window runs out on a workspace
        // that is already open.
        if (situation == "expired")
            Clock::set([] { return WorkspaceFixture::now + 259201; });
        // In the "recording" row the flag is already up and must stay up, because it belongs to
        // the capture under way. Comparing with the value from before the call covers that row and
        // the others alike.
        const bool recording = store.isRecording();
        const Person talent = person == "r-1" ? WorkspaceFixture::person(person) : onRoster(store, person);

        QCOMPARE(StoreHarness::outcome([&] { store.beginCapture(talent, true); }), expected);
        QCOMPARE(store.isRecording(), recording);
        // The folder for captures is made only for a take that is accepted, so finding one here
        // would mean the checks ran after the disk was touched.
        const QStringList left = folderEntries(harness.vault().root());
        QVERIFY2(!left.contains("Captures"), qPrintable(left.join(", ")));
        QVERIFY(harness.vault().captureReceipts().isEmpty());
    }

    void beginMakesTheTakeAndItsReceipt_data() {
        QTest::addColumn<QString>("person");
        QTest::addColumn<bool>("addSlates");
        QTest::addColumn<bool>("include");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("slated");
        // The row for "a-room" expects 6 from the existing 1, 5 and 2; the one for "a-waiting"
        // expects 8 from its single 7, which shows that numbers are counted per person.
        QTest::newRow("largest plus one, not count plus one") << "a-room" << true << true << 6 << true;
        QTest::newRow("another person's numbers are their own") << "a-waiting" << true << true << 8 << true;
        QTest::newRow("a first take") << "a-scheduled" << false << true << 1 << false;
        QTest::newRow("slates switched off") << "a-room" << true << false << 6 << false;
    }

    // Checks the take field by field, then that beginning one changes nothing but the receipt, the
    // capture folder and the recording flag.
    void beginMakesTheTakeAndItsReceipt() {
        QFETCH(QString, person);
        QFETCH(bool, addSlates);
        QFETCH(bool, include);
        QFETCH(int, number);
        QFETCH(bool, slated);
        const FixedClock clock;
        StoreHarness harness;
        // Collects each path whose free space is asked for. The answer, one byte above the limit,
        // is the smallest that lets a recording begin.
        QStringList asked;
        DudidirStore &store = harness.startRestored(recordedWorkspace(), [&asked](const QString &path) {
            asked.append(path);
            return std::optional<qint64>(gib + 1);
        });
        store.setIncludeRecordingSlates(include);
        // A copy, not a reference, so that it still shows the earlier state when it is compared
        // after the call.
        const Workspace before = *store.workspace();
        QSignalSpy recording(&store, &DudidirStore::isRecordingChanged);

        const auto [take, url] = store.beginCapture(onRoster(store, person), addSlates);

        const Vault vault = harness.vault();
        // The space is asked for exactly once and for the vault's own folder, because that is the
        // volume the recording will fill.
        QCOMPARE(asked, QStringList{vault.root()});
        // The id is the hyphenated form of a UUID in upper case: 32 digits and 4 hyphens make 36
        // characters. QUuid gives a null value for text it cannot read, so the check below catches
        // a malformed id of the right length.
        QCOMPARE(take.id.size(), 36);
        QCOMPARE(take.id, take.id.toUpper());
        QVERIFY(!QUuid::fromString(take.id).isNull());
        QCOMPARE(take.productionId, WorkspaceFixture::production);
        QCOMPARE(take.auditionId, person);
        QCOMPARE(take.talentName, "First " + person + " Last");
        QCOMPARE(take.role, QStringLiteral("Role"));
        QCOMPARE(take.number, number);
        // The length is unknown until the recording exists; finishing measures it from the file.
        QCOMPARE(take.duration, 0.0);
        QCOMPARE(take.capturedAt, WorkspaceFixture::now);
        QCOMPARE(take.fileName, "dudidir-" + take.id + ".mov");
        QCOMPARE(take.encryptedName, take.id);
        QVERIFY(!take.favorite && !take.recovered && !take.downloadReference && !take.serverId);
        // A slate needs both the caller's wish and the store's setting; the row with slates
        // switched off asks for one and gets none. The location is filled only for "a-room", the
        // person who was given one in the workspace.
        if (slated) {
            const RecordingSlate expected(QStringLiteral("Harbour"), QStringLiteral("Org"),
                                          person == "a-room" ? QStringLiteral("Studio B") : QString(),
                                          WorkspaceFixture::date, QByteArray("logo bytes"));
            QCOMPARE(take.slate, std::optional(expected));
        } else {
            QVERIFY(!take.slate);
        }

        // The camera records into the vault's capture folder; until then only the receipt knows the take.
        QCOMPARE(url, vault.captureURL(take.id));
        // The folder must be there before the camera starts, while the file itself is left for the
        // camera to create.
        QVERIFY(QFileInfo(QFileInfo(url).path()).isDir());
        QVERIFY(!QFile::exists(url));
        QCOMPARE(vault.captureReceipts(), RecordList<Take>{take});
        QCOMPARE(*store.workspace(), before);
        QVERIFY(store.isRecording());
        QCOMPARE(recording.count(), 1);
        // And no second take starts meanwhile.
        QCOMPARE(StoreHarness::outcome([&] { store.beginCapture(onRoster(store, person), addSlates); }),
                 busyText);
    }

    void aFinishedTakeIsSealedQueuedAndSaved() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(recordedWorkspace());
        // Taken before the capture because the fixture's workspace may bring operations of its
        // own; only the growth by one is checked.
        const int pending = store.pendingCount();
        const auto [take, url] = store.beginCapture(onRoster(store, "a-room"), false);
        MediaFixtures::write(url, shortMovie());
        // Read now, because a successful finish removes the plain file and the sealed copy has to
        // be compared with something.
        const QByteArray recorded = StoreHarness::contentOf(url);

        runTask(store.finishCapture(take, url, false));

        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.isRecording());
        // This is a copy, so the references to its last take and operation stay valid when the
        // store finishes the take a second time below, and its sizes serve as the counts to
        // compare with.
        const Workspace workspace = *store.workspace();
        const Take &stored = workspace.takes.last();
        QCOMPARE(stored.id, take.id);
        QCOMPARE(stored.number, 6);
        QCOMPARE(stored.fileName, "dudidir-" + take.id + ".mov");
        // The take began with a duration of 0, so a value near one second can only have been
        // measured from the recording.
        QVERIFY2(std::abs(stored.duration - 1.0) < 0.1, qPrintable(QString::number(stored.duration)));
        QVERIFY(!stored.recovered);
        const Operation &operation = workspace.operations.last();
        QCOMPARE(operation.kind, QStringLiteral("take"));
        QCOMPARE(operation.entityId, take.id);
        QCOMPARE(operation.ownerId, WorkspaceFixture::owner);
        QCOMPARE(operation.productionId, WorkspaceFixture::production);
        QCOMPARE(operation.auditionId, QStringLiteral("a-room"));
        QCOMPARE(operation.state, Delivery::pending);
        QCOMPARE(operation.message, QStringLiteral("Saved on this device"));
        QCOMPARE(store.pendingCount(), pending + 1);
        // What is on disk must equal what is in memory: the take and its operation were saved
        // together, not merely added to the open workspace.
        QCOMPARE(*harness.saved(), workspace);

        // The recording is sealed as it was recorded, with its still; receipt and plain file are gone.
        const Vault vault = harness.vault();
        const QString copy = harness.folder.filePath("copy.mov");
        vault.decryptMedia(take.id, copy);
        QCOMPARE(StoreHarness::contentOf(copy), recorded);
        QVERIFY(vault.thumbnail(take.id));
        QVERIFY(vault.captureReceipts().isEmpty());
        QVERIFY(!QFile::exists(url));
        QCOMPARE(store.selectedTakeId(), std::optional(take.id));
        QCOMPARE(store.notice(), QStringLiteral("Take 6 saved and encrypted on this device"));

        // Finished a second time (a receipt and a file for a take already held): nothing is added, the
        // leftovers still go.
        vault.saveCaptureReceipt(take);
        MediaFixtures::write(url, shortMovie());
        // Cleared so that the notice checked at the end must come from the second finish.
        store.setNotice(QString());
        // The last argument marks a take as recovered. The take already held must keep its own
        // mark, so it is still not recovered afterwards.
        runTask(store.finishCapture(take, url, true));
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.workspace()->takes.size(), workspace.takes.size());
        QCOMPARE(store.workspace()->operations.size(), workspace.operations.size());
        QVERIFY(!store.workspace()->takes.last().recovered);
        QVERIFY(vault.captureReceipts().isEmpty());
        QVERIFY(!QFile::exists(url));
        QCOMPARE(store.notice(), QStringLiteral("Take 6 saved and encrypted on this device"));
    }

    void aSlatedTakeIsComposedAndStillShowsTheTalent() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(recordedWorkspace());
        QStringList notices;
        // The notice about adding slates is replaced before the task ends, so it can be seen only
        // by listening to each change.
        connect(&store, &DudidirStore::noticeChanged, this, [&] { notices.append(store.notice()); });
        const auto [take, url] = store.beginCapture(onRoster(store, "a-room"), true);
        QVERIFY(take.slate);
        // A single strong colour makes it possible to tell a picture of the recording from a
        // picture of a slate card.
        MediaFixtures::Movie movie = shortMovie();
        movie.pattern = QStringLiteral("solid-color");
        movie.colour = Qt::green;
        MediaFixtures::write(url, movie);

        runTask(store.finishCapture(take, url, false));

        QCOMPARE(store.error(), std::nullopt);
        // The inner parentheses are needed because the preprocessor would otherwise split the list
        // at its comma into separate macro arguments.
        QCOMPARE(notices, (QStringList{"Adding opening and closing slates…",
                                       "Take 6 saved and encrypted on this device"}));
        const Take &stored = store.workspace()->takes.last();
        QCOMPARE(stored.id, take.id);
        // Composing produces a new movie in another container, so the ending changes from the .mov
        // given at the beginning to .mp4.
        QCOMPARE(stored.fileName, "dudidir-" + take.id + ".mp4");
        // The composed movie's length: both cards and the recording.
        const double composed = 1 + 2 * RecordingSlates::seconds;
        QVERIFY2(std::abs(stored.duration - composed) < 0.3, qPrintable(QString::number(stored.duration)));
        const Vault vault = harness.vault();
        const QString copy = harness.folder.filePath("copy.mp4");
        vault.decryptMedia(take.id, copy);
        QVERIFY(std::abs(MediaProbe::inspect(copy).duration - composed) < 0.3);
        // The still comes from the recording, not from the opening card.
        const QImage still = QImage::fromData(vault.thumbnail(take.id).value_or(QByteArray()));
        // A missing still becomes empty data and then a null image, so this one check covers both
        // a still that was never stored and one that cannot be read.
        QVERIFY(!still.isNull());
        // The colour is compared with a tolerance because encoding the video and the still shifts
        // it a little.
        QVERIFY(MediaFixtures::near(MediaFixtures::colourAround(still, still.width() / 2, still.height() / 2),
                                    Qt::green, 40));
        // No composed movie is left behind.
        const QStringList left = folderEntries(vault.root());
        for (const QString &name : left)
            QVERIFY2(!name.startsWith("playback-"), qPrintable(name));
        QVERIFY(!QFile::exists(url));
    }

    void aRejectedRecordingIsKeptForRecovery_data() {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a movie") << "garbage" << unplayableText;
        QTest::newRow("sound only") << "sound" << unplayableText;
        QTest::newRow("nothing written") << "empty" << unplayableText;
        QTest::newRow("no file at all") << "none" << unplayableText;
        // Nothing to report: the take waits for the workspace to open again.
        QTest::newRow("the workspace closed first") << "closed"
                                                    << "";
    }

    // Whatever stops the finish, the receipt and the recording must stay byte for byte as they
    // were, nothing may be sealed, and the flag must come down so that another take can begin.
    // Slates are asked for, which also shows that no half-composed movie is left in the vault.
    void aRejectedRecordingIsKeptForRecovery() {
        QFETCH(QString, recording);
        QFETCH(QString, expected);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(recordedWorkspace());
        const auto [take, url] = store.beginCapture(onRoster(store, "a-room"), true);
        if (recording == "garbage")
            writeFile(url, QByteArray(4096, 'x'));
        if (recording == "empty")
            writeFile(url, QByteArray());
        // The "closed" row writes a good movie, so the closed workspace is the only thing that can
        // stop it. The "sound" row leaves out the picture and keeps one second of audio, a
        // readable file that still is not a playable take.
        if (recording == "sound" || recording == "closed") {
            MediaFixtures::Movie movie = shortMovie();
            if (recording == "sound") {
                movie.seconds = 0;
                movie.audioTracks = 1;
                movie.audioSeconds = 1;
            }
            MediaFixtures::write(url, movie);
        }
        if (recording == "closed")
            store.revokeAccess();
        const QByteArray recorded = StoreHarness::contentOf(url);
        // Read after access may have been revoked, so the comparison at the end shows only what
        // the finish itself did to the saved workspace.
        const std::optional<Workspace> saved = harness.saved();

        runTask(store.finishCapture(take, url, false));

        QCOMPARE(store.error(), expected.isEmpty() ? std::nullopt : std::optional(expected));
        QVERIFY(!store.isRecording());
        QCOMPARE(harness.vault().captureReceipts(), RecordList<Take>{take});
        QCOMPARE(QFile::exists(url), recording != "none");
        QCOMPARE(StoreHarness::contentOf(url), recorded);
        QCOMPARE(harness.saved(), saved);
        QVERIFY(!takeIds(saved->takes).contains(take.id));
        // This is the folder where the sealed form of the take would stand.
        QVERIFY(!QFileInfo::exists(harness.vault().root() + "/take-" + take.id));
        for (const QString &name : folderEntries(harness.vault().root()))
            QVERIFY2(!name.startsWith("playback-"), qPrintable(name));
    }

    // The workspace that would hold the finished take cannot be saved: until it is, the receipt and the
    // recording are all there is of the take, so both stay, and the next recovery brings the take in.
    void aTakeSurvivesAFailedSave() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(recordedWorkspace());
        const auto [take, url] = store.beginCapture(onRoster(store, "a-room"), false);
        MediaFixtures::write(url, shortMovie());
        const QByteArray recorded = StoreHarness::contentOf(url);
        const Workspace before = *store.workspace();

        // A folder where the workspace file stands: the new file cannot be put in its place, whoever runs
        // the test.
        const QString saved = harness.vault().root() + "/workspace.aes";
        // The real workspace file is moved aside rather than deleted, because the recovery further
        // down needs it back in its place.
        const QString kept = harness.folder.filePath("workspace.aes");
        QVERIFY(QFile::rename(saved, kept));
        // The folder inside keeps the obstacle from being empty, so a plain attempt to remove the
        // directory fails as well.
        QVERIFY(QDir().mkpath(saved + "/in-the-way"));
        runTask(store.finishCapture(take, url, false));

        QVERIFY(store.error());
        QVERIFY(!store.isRecording());
        // The open workspace must not show a take that was never saved, or memory and disk would
        // disagree until the next start.
        QCOMPARE(*store.workspace(), before);
        QCOMPARE(harness.vault().captureReceipts(), RecordList<Take>{take});
        QCOMPARE(StoreHarness::contentOf(url), recorded);
        QCOMPARE(store.selectedTakeId(), std::nullopt);

        // The disk is fine again; the next recovery finishes the take.
        QVERIFY(QDir(saved).removeRecursively());
        QVERIFY(QFile::rename(kept, saved));
        // Cleared so that the check after the recovery cannot be confused with the error of the
        // failed save.
        store.setError(std::nullopt);
        runTask(store.recoverCaptures());

        QCOMPARE(store.error(), std::nullopt);
        const Take &stored = store.workspace()->takes.last();
        QCOMPARE(stored.id, take.id);
        // The same take now carries the recovered mark and its operation asks for a look before
        // uploading, because it came in through recovery and not through its own finish.
        QVERIFY(stored.recovered);
        QCOMPARE(store.workspace()->operations.last().entityId, take.id);
        QCOMPARE(store.workspace()->operations.last().message, recoveredText);
        QCOMPARE(*harness.saved(), *store.workspace());
        const QString copy = harness.folder.filePath("copy.mov");
        harness.vault().decryptMedia(take.id, copy);
        QCOMPARE(StoreHarness::contentOf(copy), recorded);
        QVERIFY(harness.vault().captureReceipts().isEmpty());
        QVERIFY(!QFile::exists(url));
    }

    void aSignInChangeWhileFinishingKeepsTheTakeOut_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("access revoked") << "revoked";
        QTest::newRow("another owner's workspace") << "another owner";
    }

    // The finish has to notice that the session it started in is no longer the one that is open.
    // It then reports the change, adds the take to neither workspace and keeps receipt and
    // recording.
    void aSignInChangeWhileFinishingKeepsTheTakeOut() {
        QFETCH(QString, change);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(recordedWorkspace());
        const auto [take, url] = store.beginCapture(onRoster(store, "a-room"), false);
        MediaFixtures::write(url, shortMovie());
        const RecordList<Take> before = harness.saved()->takes;

        // Under way: it waits for the recording to be checked off the main thread.
        QCoro::Task<> finishing = store.finishCapture(take, url, false);
        // The change is made between starting the task and running it to its end, so it falls into
        // the finish's wait. A finish that checked the session only at its beginning would pass
        // that check and then save into the wrong workspace.
        Workspace other = WorkspaceFixture::workspace();
        other.ownerId = QStringLiteral("owner-2");
        if (change == "revoked")
            store.revokeAccess();
        else
            store.setWorkspace(other);
        // A task can be moved but not copied, so it is handed over here and must not be used
        // again.
        runTask(std::move(finishing));

        QCOMPARE(store.error(), std::optional(DudidirError::changed().errorDescription()));
        QVERIFY(!store.isRecording());
        QCOMPARE(harness.saved()->takes, before);
        // With access revoked there may be no open workspace to compare; with another owner it
        // must be exactly the one that was set.
        if (store.workspace())
            QCOMPARE(*store.workspace(), other);
        QCOMPARE(harness.vault().captureReceipts(), RecordList<Take>{take});
        QVERIFY(QFile::exists(url));
    }

    void recoveryFinishesWhatAnInterruptionLeft() {
        const FixedClock clock;
        StoreHarness harness;
        const Workspace workspace = recordedWorkspace();
        harness.saveSignedIn(workspace);
        const Vault vault = harness.vault();
        // Two complete leftovers, a receipt whose recording never arrived and a receipt that will not open.
        RecordList<Take> complete;
        // Numbers 3 and 4 are free between the existing 1, 2 and 5. Recovery must keep the number
        // in the receipt; working it out anew would give 6 for the first of them.
        for (int number : {3, 4}) {
            Take take = earlierTake("a-room", WorkspaceFixture::production, number);
            // earlierTake sets 12, which would satisfy the duration check below without any
            // measuring, so it is reset to the 0 of a take that has only begun.
            take.duration = 0;
            vault.saveCaptureReceipt(take);
            MediaFixtures::write(vault.captureURL(take.id), shortMovie());
            complete.append(take);
        }
        const Take unrecorded = earlierTake("a-waiting", WorkspaceFixture::production, 8);
        vault.saveCaptureReceipt(unrecorded);
        const QString damaged = vault.root() + "/" + Text::newUuid() + ".receipt";
        // These bytes are no valid receipt. Listing the receipts passes over the file without
        // failing, and it must still be there at the end.
        writeFile(damaged, QByteArray(200, '\x5a'));

        // Restoring starts the recovery; a take begun meanwhile is refused.
        DudidirStore::Dependencies dependencies;
        // Plenty of space, so that the capture tried during recovery can be refused only because
        // the store is busy.
        dependencies.freeSpace = [](const QString &) { return std::optional<qint64>(64 * gib); };
        QList<bool> recording;
        QString begun;
        // The watcher is written before the store exists and reaches it through this pointer,
        // which must be set before the signal is connected.
        DudidirStore *current = nullptr;
        auto watch = [&] {
            recording.append(current->isRecording());
            // The attempt is made from inside the change signal, at the moment the flag goes up,
            // which is the earliest point at which a second capture could slip in. Only the first
            // outcome is kept.
            if (current->isRecording() && begun.isEmpty())
                begun = StoreHarness::outcome(
                    [&] { current->beginCapture(onRoster(*current, "a-scheduled"), false); });
        };
        // The store is started without restoring, so that the watcher can be connected before the
        // flag changes for the first time; the restore follows explicitly.
        DudidirStore &store = harness.start(std::move(dependencies), false);
        current = &store;
        connect(&store, &DudidirStore::isRecordingChanged, this, watch);
        store.restore();
        // Recovery runs on after restore returns. Two changes, up and down, mean it is over, and
        // the checks below must wait for that. The limit is in milliseconds, one minute.
        QTRY_COMPARE_WITH_TIMEOUT(recording.size(), 2, 60'000);

        QCOMPARE(recording, (QList<bool>{true, false}));
        QCOMPARE(begun, busyText);
        QCOMPARE(store.error(), std::nullopt);
        const Workspace &recovered = *store.workspace();
        // Of the four leftovers only the two with both a receipt and a recording become takes.
        QCOMPARE(recovered.takes.size(), workspace.takes.size() + 2);
        QStringList notices;
        for (const Take &take : complete) {
            const auto found = std::find_if(recovered.takes.cbegin(), recovered.takes.cend(),
                                            [&](const Take &stored) { return stored.id == take.id; });
            QVERIFY(found != recovered.takes.cend());
            QVERIFY(found->recovered);
            QCOMPARE(found->number, take.number);
            QVERIFY(found->duration > 0.9);
            const auto queued = std::find_if(
                recovered.operations.cbegin(), recovered.operations.cend(), [&](const Operation &operation) {
                    return operation.entityId == take.id && operation.kind == QLatin1String("take");
                });
            QVERIFY(queued != recovered.operations.cend());
            // A take finished normally is queued as pending; a recovered one waits for attention.
            QCOMPARE(queued->state, Delivery::attention);
            QCOMPARE(queued->message, recoveredText);
            QVERIFY(!QFile::exists(vault.captureURL(take.id)));
            notices.append(QStringLiteral("Take %1 saved and encrypted on this device").arg(take.number));
        }
        // The order in which the two are recovered is not fixed, so the last notice may name
        // either of them.
        QVERIFY2(notices.contains(store.notice()), qPrintable(store.notice()));
        QCOMPARE(*harness.saved(), recovered);
        // A receipt whose recording never came has nothing to finish and goes; one that will not open stays
        // as it was.
        QVERIFY(vault.captureReceipts().isEmpty());
        QVERIFY(!QFileInfo::exists(vault.root() + "/" + unrecorded.id + ".receipt"));
        QVERIFY(QFile::exists(damaged));
    }

    // What an interruption after a take was saved leaves: its receipt and recording (the interruption came
    // before either was removed), or the recording alone (after the receipt went). The next start removes
    // them and leaves the sealed take exactly as it was: it is never sealed again, so a second interruption
    // cannot break it.
    void aSavedTakeIsNeverSealedAgain_data() {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("receipt and recording left") << true;
        QTest::newRow("recording left") << false;
    }

    void aSavedTakeIsNeverSealedAgain() {
        QFETCH(bool, receipt);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = recordedWorkspace();
        harness.saveSignedIn(workspace);
        const Vault vault = harness.vault();
        // A take the workspace already holds, so the files made for it below are leftovers of a
        // finished save.
        const Take &take = workspace.takes.first();
        const QString url = vault.captureURL(take.id);
        MediaFixtures::write(url, shortMovie());
        const QByteArray recorded = StoreHarness::contentOf(url);
        vault.encryptMedia(url, take.id);
        const QString folder = vault.root() + "/take-" + take.id;
        // The manifest is kept as it was sealed and compared byte for byte after the start, which
        // would reveal a rewrite that still decrypts to the same movie.
        const QByteArray manifest = StoreHarness::contentOf(folder + "/manifest.aes");
        if (receipt)
            vault.saveCaptureReceipt(take);
        // A plain recording of a take that was never saved stays for its recovery.
        const QString unsaved = vault.captureURL(Text::newUuid());
        writeFile(unsaved, "kept");

        DudidirStore &store = harness.start();
        // The cleanup happens after start returns, so it is waited for; the second wait lets the
        // recovery finish before anything else is checked.
        QTRY_VERIFY(!QFile::exists(url));
        QTRY_VERIFY(!store.isRecording());
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(vault.captureReceipts().isEmpty());
        QCOMPARE(StoreHarness::contentOf(folder + "/manifest.aes"), manifest);
        // The same takes and operations as before: the leftover neither adds a second take nor
        // queues another upload.
        QCOMPARE(store.workspace()->takes, workspace.takes);
        QCOMPARE(store.workspace()->operations, workspace.operations);
        const QString copy = harness.folder.filePath("copy.mov");
        vault.decryptMedia(take.id, copy);
        QCOMPARE(StoreHarness::contentOf(copy), recorded);
        QVERIFY(QFile::exists(unsaved));
    }

    // The take is saved when its receipt will not go: the finishing says so, and the start after removes
    // what was left.
    void aTakeIsSavedWhenItsLeftoversWillNotGo() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(recordedWorkspace());
        const auto [take, url] = store.beginCapture(onRoster(store, "a-room"), false);
        MediaFixtures::write(url, shortMovie());
        // A folder where the receipt stands cannot be unlinked, whoever runs the test.
        const QString receipt = harness.vault().root() + "/" + take.id + ".receipt";
        // The receipt written by beginCapture must really be there to remove; its name is then
        // taken by a folder that is not empty.
        QVERIFY(QFile::remove(receipt));
        QVERIFY(QDir().mkpath(receipt + "/in-the-way"));

        runTask(store.finishCapture(take, url, false));

        // Once the workspace is saved the take counts as kept, so a receipt that cannot be removed
        // is not reported as an error, and it does not stop the plain recording from being
        // removed.
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.notice(), QStringLiteral("Take 6 saved and encrypted on this device"));
        QCOMPARE(store.workspace()->takes.last().id, take.id);
        QCOMPARE(*harness.saved(), *store.workspace());
        QVERIFY(!QFile::exists(url));
    }

    // Recovery raises and lowers the flag around its own work, but must do nothing at all when a
    // capture already holds it.
    void recoveryStandsAsideWhileATakeIsRecorded() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(recordedWorkspace());
        QSignalSpy recording(&store, &DudidirStore::isRecordingChanged);

        // Nothing left behind: the flag goes up and down and nothing else changes.
        const Workspace before = *store.workspace();
        runTask(store.recoverCaptures());
        QCOMPARE(recording.count(), 2);
        QVERIFY(!store.isRecording());
        QCOMPARE(*store.workspace(), before);

        const auto [take, url] = store.beginCapture(onRoster(store, "a-room"), false);
        Take left = earlierTake("a-waiting", WorkspaceFixture::production, 8);
        // Receipt and recording together make a leftover that recovery would normally take in, so
        // its staying put shows that recovery really stood aside.
        harness.vault().saveCaptureReceipt(left);
        MediaFixtures::write(harness.vault().captureURL(left.id), shortMovie());
        runTask(store.recoverCaptures());
        // If recovery lowered a flag it had not raised, a second take could begin while the camera
        // is still recording the first.
        QVERIFY(store.isRecording());
        QCOMPARE(*store.workspace(), before);
        QCOMPARE(takeIds(harness.vault().captureReceipts()), takeIds({take, left}));

        // The take's own finishing lowers the flag as usual.
        MediaFixtures::write(url, shortMovie());
        runTask(store.finishCapture(take, url, false));
        QVERIFY(!store.isRecording());
        // Finishing clears only its own receipt; the other one stays for a later recovery.
        QCOMPARE(takeIds(harness.vault().captureReceipts()), QStringList{left.id});
    }
};

// Supplies the main function with an application object, whose event loop the store's tasks need.
// The include that follows is required because a class with Q_OBJECT is defined in a source file,
// so its generated code has to be compiled along with it.
QTEST_MAIN(TstAppCapture)
#include "tst_app_capture.moc"
