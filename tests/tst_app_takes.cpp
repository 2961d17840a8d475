/*
 * Drives a store through importing a movie as a take and exporting it again, and checks what ends
 * up in the workspace, the vault and the chosen folder. Most tests follow one sequence: start the
 * store task, which runs as far as its file dialog, answer that dialog, then run the task to its
 * end and inspect the results. Refusals are provoked by changing the clock, the sign-in or the
 * store's flags before the task starts, while the dialog is open, or while a copy is held halfway.
 * A movie written once at the start is the reference that copies are compared with.
 */
#include "Clock.h"
#include "DudidirError.h"
#include "DurableSteps.h"
#include "FileError.h"
#include "HeldCopy.h"
#include "MediaFixtures.h"
#include "MediaProbe.h"
#include "StoreHarness.h"
#include "TestSupport.h"
#include "Text.h"
#include "WorkspaceFixture.h"
#include "platform/ChosenFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using WorkspaceFixture::FixedClock;

namespace {

// 2^30 bytes, which the space test passes as the exact amount free. Being qint64, it also keeps 64
// * gib from overflowing an int.
constexpr qint64 gib = 1'073'741'824;
const QString busyText = QStringLiteral("A recording is already in progress.");
const QString spaceText = QStringLiteral("Free up at least 1 GB before recording a take.");
// What the alert says of a chosen file that is not a movie, and of one that went away meanwhile.
const QString unplayableText =
    QStringLiteral("“chosen.mp4” could not be imported: it is not a movie that can be played here.");
const QString goneText = QStringLiteral("“chosen.mp4” could not be imported: the file no longer exists.");

// What the user does in the dialog the store opened: picks `path`, or cancels without one.
void answer(DudidirStore &store, const std::optional<QString> &path) {
    // The QVERIFY checks return from this helper only. A failure marks the test as failed, but the
    // caller still goes on to its next statement.
    MovieFilePanel &panel = *store.filePanel();
    QVERIFY(panel.isOpen());
    if (path)
        panel.choose(QUrl::fromLocalFile(*path));
    else
        panel.cancel();
    QVERIFY(!panel.isOpen());
}

// This is a plain function, not a coroutine. A QCoro::Task starts running when it is called, so
// importTake has reached its dialog by the time answer looks at the panel. The unfinished task is
// handed back for the caller to run to its end.
QCoro::Task<> importAnswered(DudidirStore &store, const QString &person, const std::optional<QString> &path) {
    QCoro::Task<> importing = store.importTake(WorkspaceFixture::personOf(*store.workspace(), person));
    answer(store, path);
    return importing;
}

// A file that cannot be opened gives an empty array. A real digest has 32 bytes, so a copy that
// was not written cannot match a readable source.
QByteArray sha256(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Streamed, like the files it checks.
    hash.addData(&file);
    return hash.result();
}

// The streams of a movie as the discoverer reads them, one line per stream after the container's.
QStringList streams(const QString &path) {
    // Duration is left out because it is compared with a tolerance elsewhere, while these lines
    // must match exactly. A 320 by 240 picture gives a line ending in "320x240".
    const MediaInfo media = MediaProbe::inspect(path);
    QStringList lines{media.container};
    for (const MediaInfo::Video &video : media.videos)
        lines.append(QStringLiteral("video %1 %2x%3").arg(video.codec).arg(video.width).arg(video.height));
    for (const MediaInfo::Audio &audio : media.audios)
        lines.append(
            QStringLiteral("audio %1 %2 ch %3 Hz").arg(audio.codec).arg(audio.channels).arg(audio.rate));
    return lines;
}

} // namespace

// Qt Test pairs each test with the slot of the same name ending in _data and runs it once per row,
// with fresh local variables. Only the two members are shared between runs, so tests must read
// m_movie or copy it, but not change it.
class TstAppTakes : public QObject {
    Q_OBJECT

    QTemporaryDir m_movies;
    // A short movie with picture and sound, as a camera or a phone leaves it.
    QString m_movie;

private slots:
    // Qt Test calls this once before the other slots, and skips them if it fails. The values
    // chosen here are relied on later: one second for the take's duration, and one picture plus
    // one sound track for the stream count.
    void initTestCase() {
        QVERIFY(m_movies.isValid());
        m_movie = m_movies.filePath(QStringLiteral("audition.mp4"));
        MediaFixtures::Movie movie;
        movie.seconds = 1;
        movie.width = 320;
        movie.height = 240;
        movie.audioTracks = 1;
        MediaFixtures::write(m_movie, movie);
    }

    // The bytes are the same in every row and only the name differs, so the expected extension
    // follows from the source's name alone. Capitals do not matter: "AUDITION.MP4" becomes ".mp4".
    void anImportedTakeExportsAsTheSameMovie_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("MPEG-4 in capitals") << "AUDITION.MP4"
                                            << ".mp4";
        QTest::newRow("m4v is kept as QuickTime") << "audition.m4v"
                                                  << ".mov";
        QTest::newRow("QuickTime") << "audition.mov"
                                   << ".mov";
    }

    void anImportedTakeExportsAsTheSameMovie() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(WorkspaceFixture::workspace());
        const QString source = harness.folder.filePath(name);
        QVERIFY(QFile::copy(m_movie, source));
        // The fixture may already hold pending operations, so the import is measured as one more
        // than this count rather than as a fixed number.
        const int pending = store.pendingCount();

        runTask(importAnswered(store, "a-room", source));

        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.isRecording());
        // A copy, not a reference, so that it can be compared with the store's workspace after the
        // export to show that exporting leaves it unchanged.
        const Workspace imported = *store.workspace();
        QCOMPARE(imported.takes.size(), 1);
        const Take take = imported.takes.last();
        QCOMPARE(take.fileName, "dudidir-" + take.id + extension);
        QCOMPARE(take.auditionId, QStringLiteral("a-room"));
        QCOMPARE(take.number, 1);
        QVERIFY(!take.slate && !take.recovered);
        // The tolerance allows for a container's duration not being exactly the requested second,
        // since sound and picture frames seldom end on the same instant.
        QVERIFY2(std::abs(take.duration - 1.0) < 0.1, qPrintable(QString::number(take.duration)));
        QCOMPARE(imported.operations.last().kind, QStringLiteral("take"));
        QCOMPARE(imported.operations.last().entityId, take.id);
        QCOMPARE(store.pendingCount(), pending + 1);
        QCOMPARE(store.notice(), QStringLiteral("Take 1 saved and encrypted on this device"));
        QVERIFY(StoreHarness::savedAsPublished(store));
        // The source stays where it was; the vault keeps no plain file, receipt or capture of it.
        QVERIFY(QFile::exists(source));
        const Vault vault = harness.vault();
        QVERIFY(vault.captureReceipts().isEmpty());
        // The capture is only a stage on the way into the vault. Once the take is saved, its
        // folder must be empty again, or a plain copy of the movie would stay behind.
        QCOMPARE(folderEntries(vault.root() + "/Captures"), QStringList());
        QCOMPARE(folderEntries(vault.root(), {"playback-*"}), QStringList());
        QVERIFY(vault.thumbnail(take.id));

        // Saved out again under the name the dialog proposes.
        QCoro::Task<> exporting = store.exportTake(take);
        // The same panel serves opening and saving, so this tells the export's question apart from
        // the import's.
        QCOMPARE(store.filePanel()->saving(), true);
        QCOMPARE(store.filePanel()->proposedFile().fileName(), take.fileName);
        // Differs from the proposed name on purpose, so the notice below shows that it quotes the
        // name the user chose and not the take's own.
        const QString copy = harness.folder.filePath("saved copy" + extension);
        answer(store, copy);
        runTask(std::move(exporting));

        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.notice(), "Recording copy saved to saved copy" + extension);
        // Equal digests mean that import, encryption and export gave back the movie byte for byte,
        // even where the extension changed from .m4v to .mov.
        QCOMPARE(sha256(copy), sha256(m_movie));
        // The container, one picture and one sound stream, as the discoverer reads them.
        QCOMPARE(streams(copy), streams(m_movie));
        QCOMPARE(streams(copy).size(), 3);
        QVERIFY2(std::abs(MediaProbe::inspect(copy).duration - MediaProbe::inspect(m_movie).duration) < 0.01,
                 "durations differ");
        // Qt reports the owner's rights twice, as Owner bits in 0xF000 and as User bits in 0x0F00.
        // The mask drops the first group: mode 0600 reads as 0x6600 and becomes 0x0600. Any right
        // for group or others would remain and fail the comparison.
        QCOMPARE(QFileInfo(copy).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
        // Neither the plain copy in the vault nor the export's temporary outlives the export.
        QCOMPARE(folderEntries(vault.root(), {"playback-*"}), QStringList());
        QCOMPARE(folderEntries(harness.folder.path(), {".*"}), QStringList());
        QCOMPARE(*store.workspace(), imported);
    }

    // Rows vary one thing at a time. The first six change what the chosen path holds and leave the
    // situation empty, while the others choose a good movie and change the state of the store.
    void anImportThatCannotBeTakenChangesNothing_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text named like a movie") << "text"
                                                 << "" << unplayableText;
        QTest::newRow("an empty file") << "empty"
                                       << "" << unplayableText;
        QTest::newRow("sound without a picture") << "sound"
                                                 << "" << unplayableText;
        QTest::newRow("a folder") << "folder"
                                  << "" << unplayableText;
        QTest::newRow("a pipe") << "pipe"
                                << "" << unplayableText;
        QTest::newRow("a file gone meanwhile") << "missing"
                                               << "" << goneText;
        QTest::newRow("while a take is recorded") << "movie"
                                                  << "recording" << busyText;
        QTest::newRow("while the day is being prepared") << "movie"
                                                         << "busy" << busyText;
        QTest::newRow("with 1 GB free") << "movie"
                                        << "full" << spaceText;
        QTest::newRow("after the access window") << "movie"
                                                 << "late" << DudidirError::expired().errorDescription();
        QTest::newRow("for a view-only production")
            << "movie"
            << "read-only" << DudidirError::scope().errorDescription();
    }

    void anImportThatCannotBeTakenChangesNothing() {
        QFETCH(QString, source);
        QFETCH(QString, situation);
        QFETCH(QString, expected);
        const FixedClock clock;
        StoreHarness harness;
        // The "full" row leaves exactly one gib free and still expects a refusal, so it pins the
        // boundary: having just that amount is not enough.
        DudidirStore &store =
            harness.startRestored(WorkspaceFixture::workspace(), situation == "full" ? gib : 64 * gib);
        // Every source gets this one name because the expected alerts quote it. The "missing" row
        // matches no branch below, so nothing is created at the path.
        const QString path = harness.folder.filePath("chosen.mp4");
        if (source == "movie") {
            QVERIFY(QFile::copy(m_movie, path));
        } else if (source == "text" || source == "empty") {
            // The file is closed when this block ends, which flushes the buffered text to disk
            // before the import opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(source == "text" ? QByteArray("not a movie at all\n") : QByteArray());
        } else if (source == "sound") {
            // Zero seconds of picture with one second of sound gives a well-formed media file that
            // must still be refused, because it has nothing to show.
            MediaFixtures::Movie sound;
            sound.seconds = 0;
            sound.audioTracks = 1;
            sound.audioSeconds = 1;
            MediaFixtures::write(path, sound);
        } else if (source == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (source == "pipe") {
            // Nothing ever writes to this pipe. An ordinary blocking open for reading would wait
            // for a writer, so an import that tried it would hang instead of failing with the
            // expected text.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        if (situation == "recording")
            store.setIsRecording(true);
        if (situation == "busy")
            store.setBusy(true);
        // The clock moves only after the store has started, so the workspace is restored within
        // the access window and the import is what meets the later time.
        if (situation == "late")
            Clock::set([] { return WorkspaceFixture::now + 259201; });
        if (situation == "read-only")
            store.setProductionId(WorkspaceFixture::readOnly);
        // Taken after the situation is set up, so that switching the production is not mistaken
        // for a change made by the import.
        const Workspace before = *store.workspace();
        const QStringList vaultBefore = folderEntries(harness.vault().root());

        // The import needs a person from the production now selected, and the view-only one has
        // its own. In every row the dialog still opens, since answer insists on it, so these
        // refusals come after the question and not in place of it.
        const QString person = situation == "read-only" ? "r-1" : "a-room";
        runTask(importAnswered(store, person, path));

        QCOMPARE(store.error(), std::optional(expected));
        QCOMPARE(*store.workspace(), before);
        QVERIFY(StoreHarness::savedAsPublished(store));
        // A refused import must leave this flag as it found it. Clearing it in the "recording" row
        // would end the state of a take that is still being recorded.
        QCOMPARE(store.isRecording(), situation == "recording");
        QVERIFY(harness.vault().captureReceipts().isEmpty());
        QCOMPARE(folderEntries(harness.vault().root()), vaultBefore);
    }

    void cancellingEitherDialogChangesNothing() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(WorkspaceFixture::workspace());
        const QString source = harness.folder.filePath("audition.mp4");
        QVERIFY(QFile::copy(m_movie, source));
        // A real import comes first so that there is a take to export. The baselines below are
        // read after it.
        runTask(importAnswered(store, "a-room", source));
        QCOMPARE(store.error(), std::nullopt);
        const Workspace before = *store.workspace();
        const QStringList vaultBefore = folderEntries(harness.vault().root());
        // Replaces the notice left by the import above, so that any message set by a cancelled
        // dialog would show.
        store.setNotice(QStringLiteral("earlier notice"));

        runTask(importAnswered(store, "a-room", std::nullopt));
        QCoro::Task<> exporting = store.exportTake(before.takes.last());
        answer(store, std::nullopt);
        runTask(std::move(exporting));
        // A dialog that hands back no local file is cancelled too.
        exporting = store.exportTake(before.takes.last());
        // Calls the panel directly because answer turns its path into a local file address and
        // could not pass this one.
        store.filePanel()->choose(QUrl(QStringLiteral("https://example.com/copy.mp4")));
        runTask(std::move(exporting));

        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.notice(), QStringLiteral("earlier notice"));
        QVERIFY(!store.isRecording());
        QCOMPARE(*store.workspace(), before);
        QCOMPARE(folderEntries(harness.vault().root()), vaultBefore);
        // Only the imported source is left, so neither cancelled export created a file beside it.
        QCOMPARE(folderEntries(harness.folder.path()), QStringList{"audition.mp4"});
    }

    void anExportOffersTheTakesOwnKindOfMovie_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("MPEG-4") << "dudidir-1.mp4"
                                << "MPEG-4 movie (*.mp4)"
                                << "mp4";
        QTest::newRow("QuickTime") << "dudidir-1.mov"
                                   << "QuickTime movie (*.mov)"
                                   << "mov";
        // An imported m4v take is named .mov, so this row covers the fallback for names that end
        // in neither .mp4 nor .mov.
        QTest::newRow("anything else is MPEG-4") << "take.m4v"
                                                 << "MPEG-4 movie (*.mp4)"
                                                 << "mp4";
    }

    void anExportOffersTheTakesOwnKindOfMovie() {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(MovieFilePanel::saveType(name), (MovieFilePanel::SaveType{filter, suffix}));
        // The panel is used here without a store, so the test plays both parts: it asks the
        // question and also answers it.
        MovieFilePanel panel;
        QCoro::Task<std::optional<QString>> asking = panel.chooseSaveLocation(name);
        QVERIFY(panel.isOpen() && panel.saving());
        QCOMPARE(panel.nameFilters(), QStringList{filter});
        QCOMPARE(panel.defaultSuffix(), suffix);
        QCOMPARE(panel.proposedFile().fileName(), name);
        // One question at a time: a second one is answered as cancelled at once.
        QCOMPARE(runTask(panel.chooseMovie()), std::nullopt);
        panel.choose(QUrl::fromLocalFile("/tmp/" + name));
        // The first question still gets its own answer, so the rejected second one has not
        // disturbed it.
        QCOMPARE(runTask(std::move(asking)), std::optional<QString>("/tmp/" + name));
        QVERIFY(!panel.isOpen());
    }

    // What a dialog hands back names a local file as a file: address, or as the bare absolute path the
    // dialog's name field gives; nothing else does, and the question then ends as cancelled.
    void aChosenAddressIsALocalFileOrNothing_data() {
        // An empty path in the second column means that the address must be refused.
        QTest::addColumn<QUrl>("chosen");
        QTest::addColumn<QString>("path");
        QTest::newRow("picked from the list")
            << QUrl::fromLocalFile("/tmp/take copy.mp4") << "/tmp/take copy.mp4";
        QTest::newRow("typed into the name field") << QUrl("/tmp/take copy.mp4") << "/tmp/take copy.mp4";
        QTest::newRow("a relative name") << QUrl("take.mp4") << "";
        QTest::newRow("another scheme") << QUrl("https://example.com/take.mp4") << "";
        // Two leading slashes introduce a host, so the URL's path is "/take.mp4". Looking at the
        // path alone would wrongly accept this as an absolute local file.
        QTest::newRow("a host without a scheme") << QUrl("//example.com/take.mp4") << "";
        QTest::newRow("nothing") << QUrl() << "";
    }

    void aChosenAddressIsALocalFileOrNothing() {
        QFETCH(QUrl, chosen);
        QFETCH(QString, path);
        // The address is checked at two levels: localPath reports a refusal as an empty string,
        // and the panel turns that into no answer at all.
        QCOMPARE(ChosenFile::localPath(chosen), path);
        MovieFilePanel panel;
        QCoro::Task<std::optional<QString>> asking = panel.chooseSaveLocation("take.mp4");
        panel.choose(chosen);
        QCOMPARE(runTask(std::move(asking)), path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        QVERIFY(!panel.isOpen());
    }

    void anExportThatIsRefusedWritesNothing_data() {
        QTest::addColumn<QString>("situation");
        // Says whether the export gets as far as its dialog. The first four rows must be refused
        // without asking. In the others the obstacle appears, or can be noticed, only once a
        // destination is being chosen or written.
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("expected");
        const QString scope = DudidirError::scope().errorDescription();
        const QString expired = DudidirError::expired().errorDescription();
        QTest::newRow("signed out") << "signed out" << false << scope;
        QTest::newRow("a take of another production") << "other production" << false << scope;
        QTest::newRow("a take the workspace does not hold") << "unknown take" << false << scope;
        QTest::newRow("after the access window") << "late" << false << expired;
        QTest::newRow("the access window closes while the dialog is open")
            << "late in dialog" << true << expired;
        // Signing out gives a different error depending on when it happens: scope if the user was
        // already signed out when the export began, changed if it happened while the dialog was
        // waiting.
        QTest::newRow("signed out while the dialog is open")
            << "signed out in dialog" << true << DudidirError::changed().errorDescription();
        QTest::newRow("media missing from the vault")
            << "unsealed" << true
            << "The recording could not be saved as “copy.mp4”: the copy saved on this computer could not be "
               "read.";
        // The temporary file beside the copy is never named; the folder chosen is.
        QTest::newRow("a folder that does not exist")
            << "missing folder" << true
            << "The recording could not be saved as “copy.mp4” in %1/missing: that folder does not exist.";
    }

    void anExportThatIsRefusedWritesNothing() {
        QFETCH(QString, situation);
        QFETCH(bool, asks);
        QFETCH(QString, expected);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        const QString sealed = Text::newUuid();
        const QString unsealed = Text::newUuid();
        const QString elsewhere = Text::newUuid();
        const auto takeOf = [](const QString &id, const QString &production) {
            return Take(id, production, QStringLiteral("a-room"), QStringLiteral("First a-room Last"),
                        QStringLiteral("Role"), 1, 1,
                        QStringLiteral("dudidir-") + id + QStringLiteral(".mp4"), id);
        };
        // The three takes differ in one respect each: the first can be exported, the second has no
        // media in the vault, and the third belongs to another production.
        workspace.takes = {takeOf(sealed, WorkspaceFixture::production),
                           takeOf(unsealed, WorkspaceFixture::production),
                           takeOf(elsewhere, WorkspaceFixture::readOnly)};
        harness.saveSignedIn(workspace);
        // The take of the other production gets media too, so its refusal can only come from where
        // it belongs and not from an absent recording.
        harness.vault().encryptMedia(m_movie, sealed);
        harness.vault().encryptMedia(m_movie, elsewhere);
        DudidirStore &store = harness.start();
        handlePostedEvents();
        const QString root = harness.vault().root();

        Take take = workspace.takes[0];
        if (situation == "signed out")
            store.signOut();
        if (situation == "other production")
            take = workspace.takes[2];
        if (situation == "unknown take")
            take = takeOf(Text::newUuid(), WorkspaceFixture::production);
        if (situation == "late")
            Clock::set([] { return WorkspaceFixture::now + 259201; });
        if (situation == "unsealed")
            take = workspace.takes[1];
        // Cleared after the situation is set up, so that a message from signing out does not count
        // against the export.
        store.setNotice(QString());

        QCoro::Task<> exporting = store.exportTake(take);
        QCOMPARE(store.filePanel()->isOpen(), asks);
        if (asks) {
            // The task is suspended at its dialog here. Changing the state before answering makes
            // the export resume in a world different from the one it checked at the start.
            if (situation == "late in dialog")
                Clock::set([] { return WorkspaceFixture::now + 259201; });
            if (situation == "signed out in dialog")
                store.signOut();
            answer(store,
                   harness.folder.filePath(situation == "missing folder" ? "missing/copy.mp4" : "copy.mp4"));
        }
        runTask(std::move(exporting));

        // The placeholder is looked for first because QString::arg prints a warning when the text
        // has none.
        QCOMPARE(store.error(),
                 std::optional(expected.contains("%1") ? expected.arg(harness.folder.path()) : expected));
        // A copy that began and then failed no longer says it is under way.
        QCOMPARE(store.notice(), QString());
        QCOMPARE(folderEntries(harness.folder.path()), QStringList());
        QCOMPARE(folderEntries(root, {"playback-*"}), QStringList());
    }

    // Each row ends the sign-in that the export started under in a different way, and all must
    // lead to the same error and leave no file.
    void aSignInChangeDuringTheExportLeavesNoCopy_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("client reset") << "reset";
        QTest::newRow("access revoked") << "revoked";
        QTest::newRow("another owner's workspace") << "another owner";
    }

    void aSignInChangeDuringTheExportLeavesNoCopy() {
        QFETCH(QString, change);
        const FixedClock clock;
        StoreHarness harness;
        Workspace workspace = WorkspaceFixture::workspace();
        const QString id = Text::newUuid();
        workspace.takes = {Take(id, WorkspaceFixture::production, QStringLiteral("a-room"),
                                QStringLiteral("First a-room Last"), QStringLiteral("Role"), 1, 1,
                                QStringLiteral("dudidir-") + id + QStringLiteral(".mp4"), id)};
        harness.saveSignedIn(workspace);
        harness.vault().encryptMedia(m_movie, id);
        DudidirStore &store = harness.start();
        handlePostedEvents();
        const QString root = harness.vault().root();
        const QString destination = harness.folder.filePath("copy.mp4");
        store.setNotice(QString());

        // Must exist before the export starts, so that the copy stops at a known point. Without
        // the hold a short movie could be finished before the sign-in changes, and the test would
        // pass or fail by timing.
        HeldCopy held(root);
        QCoro::Task<> exporting = store.exportTake(workspace.takes[0]);
        answer(store, destination);
        // The plain copy is written and about to be synchronised off the main thread.
        QTRY_VERIFY_WITH_TIMEOUT(held.reached(), 30'000);
        if (change == "reset") {
            store.api().reset();
        } else if (change == "revoked") {
            store.revokeAccess();
        } else {
            // Only the owner differs. The take and its production are still in the workspace, so a
            // check that merely looked the take up again would not notice the change.
            Workspace other = workspace;
            other.ownerId = QStringLiteral("owner-2");
            store.setWorkspace(other);
        }
        // Released only after the change, so the copy finishes its work under a sign-in that no
        // longer holds.
        held.release();
        runTask(std::move(exporting));

        QCOMPARE(store.error(), std::optional(DudidirError::changed().errorDescription()));
        QCOMPARE(store.notice(), QString());
        QVERIFY(!QFile::exists(destination));
        QCOMPARE(folderEntries(root, {"playback-*"}), QStringList());
    }

    // Unlike an interrupted export, which removes what it wrote, an interrupted import keeps its
    // capture. The workspace does not list the take yet, so the receipt is what leads back to it.
    void aResetDuringTheImportCopyLeavesTheCaptureForRecovery() {
        const FixedClock clock;
        StoreHarness harness;
        DudidirStore &store = harness.startRestored(WorkspaceFixture::workspace());
        const QString source = harness.folder.filePath("audition.mp4");
        QVERIFY(QFile::copy(m_movie, source));
        const Workspace before = *store.workspace();
        const Vault vault = harness.vault();

        HeldCopy held(vault.root());
        QCoro::Task<> importing = importAnswered(store, "a-room", source);
        // The copy is written and about to be synchronised off the main thread when the client is reset.
        QTRY_VERIFY_WITH_TIMEOUT(held.reached(), 30'000);
        // An import raises the same flag as a recording while it copies, and that flag is what
        // makes another import answer that a recording is in progress.
        QVERIFY(store.isRecording());
        store.api().reset();
        held.release();
        runTask(std::move(importing));

        QCOMPARE(store.error(), std::optional(DudidirError::changed().errorDescription()));
        QVERIFY(!store.isRecording());
        QCOMPARE(*store.workspace(), before);
        // The copy is in place with its receipt, for the next recovery to finish.
        const RecordList<Take> receipts = vault.captureReceipts();
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(receipts[0].fileName, "dudidir-" + receipts[0].id + ".mp4");
        // The digest equals the source's, so the capture is whole and still plain at this stage;
        // encryption has not replaced it.
        QCOMPARE(sha256(vault.captureURL(receipts[0].id)), sha256(m_movie));
        QCOMPARE(folderEntries(vault.root(), {"playback-*"}), QStringList());
    }

    void theVaultTakesAnImportDurablyUnderANewNameOnly() {
        StoreHarness harness;
        const Vault vault = harness.vault();
        const QString id = Text::newUuid();
        const QString capture = vault.captureURL(id);
        {
            // Lives only for this block, so the steps it reports on are those of the one import
            // and not of the file work further down. An empty result from replaced is the passing
            // one.
            const DurableSteps steps;
            vault.importCapture(m_movie, id);
            QCOMPARE(steps.replaced(capture), QString());
        }
        QCOMPARE(sha256(capture), sha256(m_movie));
        QCOMPARE(QFileInfo(capture).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);

        // A capture already there is never replaced.
        const QByteArray kept = sha256(capture);
        QFile text(harness.folder.filePath("other.mp4"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("other");
        // Closed before the import so that the text is on disk. The refusal is then about the name
        // already taken and not about an empty source.
        text.close();
        try {
            vault.importCapture(text.fileName(), id);
            // QFAIL returns from the test and does not throw, so the handler below cannot swallow
            // it. An exception of another type would leave the test and fail it as well.
            QFAIL("an existing capture was replaced");
        } catch (const FileError &error) {
            QCOMPARE(error.code(), EEXIST);
        }
        // The error code alone does not show that the old capture survived, so its content is
        // compared too.
        QCOMPARE(sha256(capture), kept);

        // Nothing but a regular file is read, and a pipe is not waited on.
        const QString pipe = harness.folder.filePath("pipe.mp4");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &source : {harness.folder.path(), pipe}) {
            try {
                // A fresh id each time rules out a clash with the existing capture, so the error
                // can only come from the kind of source.
                vault.importCapture(source, Text::newUuid());
                QFAIL("something other than a file was copied");
            } catch (const FileError &error) {
                QCOMPARE(error.code(), EINVAL);
            }
        }
        QCOMPARE(folderEntries(vault.root(), {"playback-*"}), QStringList());
        // Only the first capture remains, so the refused imports left no partial files. It ends in
        // .mov although the source was an .mp4: captures are stored under that one extension,
        // whatever the take is called.
        QCOMPARE(folderEntries(vault.root() + "/Captures"), QStringList{id + ".mov"});
    }
};

// Supplies a main with an application object, which the event loop needs. The moc file is included
// after it because a class with Q_OBJECT defined in a .cpp file needs its generated code in the
// same translation unit.
QTEST_MAIN(TstAppTakes)
#include "tst_app_takes.moc"
