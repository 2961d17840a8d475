/*
 * Runs DudidirAPI::prepare against a scripted service and a real vault in a temporary folder, then
 * compares the prepared session, the progress lines, the requests received and what remains in the
 * vault folder. A test builds a Day, registers the roster, audition details and files, and then
 * starts the run; a reply registered later for the same path replaces the earlier one, which is
 * how the failure cases override good files. Errors are turned into short strings so that data
 * tables can list them. Media bytes are built once and shared, while the vault folder is new for
 * every Day and the free-space reading is replaced before each test.
 */
#include "DiskSpace.h"
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "FileError.h"
#include "Instant.h"
#include "MediaFixtures.h"
#include "NetworkError.h"
#include "PreparedSession.h"
#include "SignedInService.h"
#include "TestSupport.h"
#include "Vault.h"
#include "WorkspaceFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <optional>

using WorkspaceFixture::FixedClock;

namespace {

const QString production = WorkspaceFixture::production;
const QString date = WorkspaceFixture::date;
// A host other than the service's own. The Day routes it to the same scripted service, so its
// requests can be inspected there, but they must arrive without our credentials.
const QString mediaHost = QStringLiteral("media.example.net");

// Expected for a server error, for a redirect, and for a 401 from a media host. The sentences here
// are compared word for word, so a change of wording in the API has to be repeated here.
const QString downloadFailed =
    QStringLiteral("A session file could not be downloaded. Refresh access and prepare the session again.");
// Expected with kind refused, which carries the status, when the service itself answers a file
// request with 401 or 403.
const QString refusedFile =
    QStringLiteral("ORV refused access to a session file. Sign in again before preparing it.");
// Here this sentence is expected for an empty reply; a PDF that runs over its limit ends as a
// cancelled transfer instead.
const QString emptyOrLarge = QStringLiteral(
    "An attachment is empty or exceeds the offline file limit (2 GB for video; 50 MB for PDF).");

// 50 × 1,024 × 1,024 bytes. The limit is inclusive: a PDF of exactly this size is stored and one
// more byte stops the transfer.
constexpr qint64 pdfLimit = 52'428'800;
// Stands between the parts of a person's sides: a blank line, eight em dashes, a blank line.
const QString separator = QStringLiteral("\n\n") + QString(8, QChar(0x2014)) + QStringLiteral("\n\n");

// The fixture writes to a path, so the movie goes through a file in the folder, which must exist.
// A failed open gives empty bytes, and initTestCase checks for that.
QByteArray movieBytes(const QString &folder, const QString &name, const MediaFixtures::Movie &movie) {
    const QString path = folder + QLatin1Char('/') + name;
    MediaFixtures::write(path, movie);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// `count` user-perceived characters, each an "e" with a combining acute accent (two UTF-16 units).
QString accented(qsizetype count) {
    // The two units per character tell a limit on characters from a limit on QString length:
    // cutting at 5,000 units would keep just 2,500 of these.
    return QString(QStringLiteral("e\u0301")).repeated(count);
}

// How a run ended: "ok", the sentence of an invalid error, "refused <status>: <sentence>", "changed",
// "scope", or "cancelled" for a transfer that was stopped.
template <typename Work> QString outcomeOf(Work work) {
    // The work has to finish inside the call, because only exceptions thrown before it returns are
    // turned into text. Exceptions of other types pass through to the caller.
    try {
        work();
    } catch (const DudidirError &error) {
        switch (error.kind()) {
        case DudidirError::Kind::invalid:
            return error.errorDescription();
        case DudidirError::Kind::refused:
            return QStringLiteral("refused %1: %2").arg(error.status()).arg(error.errorDescription());
        case DudidirError::Kind::changed:
            return QStringLiteral("changed");
        default:
            // A kind without a case of its own is given by number, so a failed comparison still
            // shows which one arrived.
            return QStringLiteral("kind %1").arg(int(error.kind()));
        }
    } catch (const NetworkError &error) {
        // A transfer that prepare stops itself, as for an oversized PDF, must be distinguishable
        // from a connection that failed.
        return error.cancelled() ? QStringLiteral("cancelled") : QStringLiteral("network");
    }
    return QStringLiteral("ok");
}

// The service of one preparation: a roster of Ada (PDF sides) and Bo (two recordings), a withdrawn entry
// between them, and the files behind the addresses.
class Day {
public:
    // The vault gets a fixed 32-byte key and the folder passed in. Routing the media host must
    // happen before a run, since the first recording of B2 lives there.
    explicit Day(const QString &root)
        : vault(WorkspaceFixture::owner, root, QByteArray(32, 'k')) {
        api.network.routeHost(mediaHost);
    }

    // The address of the second recording is a parameter so that a failure can be placed on the
    // last file of the run, either on the service itself or on the media host.
    void serveRoster(const QString &secondRecording = QStringLiteral("/api/files/two.mp4")) {
        const QJsonObject ada{
            {"id", "A1"},
            {"status", "CONFIRMED"},
            {"role", "Lead"},
            {"location", "Studio 2"},
            {"scheduledTime", "2026-03-04T10:00:00Z"},
            {"checkinTime", "2026-03-04T09:55:00Z"},
            {"checkinToken", "tok-a"},
            {"talent",
             QJsonObject{{"firstName", "Ada"}, {"lastName", "Quill"}, {"headshot", "/uploads/ada.png"}}},
        };
        // Has an empty id on purpose. It must be skipped rather than counted or looked up: three
        // entries are served and two people are expected.
        const QJsonObject withdrawn{{"id", ""}, {"status", "WITHDRAWN"}};
        // Leaves out the headshot, the location and the check-in fields, to show what a person
        // looks like when the roster lacks them.
        const QJsonObject bo{
            {"id", "B2"},
            {"status", "SCHEDULED"},
            {"role", "Friend"},
            {"talent", QJsonObject{{"firstName", "Bo"}, {"lastName", "Reyes"}}},
        };
        roster(QJsonArray{ada, withdrawn, bo});

        // The reference is given directly as dudidirId here, while B2 nests it as dudidir.id; both
        // forms must be read. Of the three requirements, the one with the boolean false is dropped
        // and the one with the text "false" stays.
        api.audition(
            QJsonObject{
                {"id", "A1"},
                {"dudidirId", "D-100"},
                {"talent", QJsonObject{{"bio", "Trained in Lyon."}}},
                {"sides", "INT. KITCHEN"},
                {"selfTapeRequirements",
                 QJsonArray{
                     QJsonObject{{"title", "Scene 4"},
                                 {"sceneDetails", "She waits."},
                                 {"sidesUrl", "/api/files/sides-a.pdf"}},
                     QJsonObject{{"isActive", false},
                                 {"title", "Old"},
                                 {"sceneDetails", "gone"},
                                 {"sidesUrl", "/api/files/old.pdf"}},
                     QJsonObject{{"isActive", "false"}, {"sceneDetails", "Still active."}},
                 }},
            },
            true);
        // Bio and sides are one character over their limits of 5,000 and 60,000. The first video
        // has neither id nor duration, so it must fall back to the reference S1:0 and the
        // submission's 12.5 seconds; the second brings its own V2 and 3.
        api.audition(QJsonObject{
            {"id", "B2"},
            {"dudidir", QJsonObject{{"id", "D-200"}}},
            {"talent", QJsonObject{{"bio", accented(5'001)}}},
            {"sides", accented(60'001)},
            {"selfTapeSubmissions",
             QJsonArray{QJsonObject{
                 {"id", "S1"},
                 {"takeNumber", 0},
                 {"duration", 12.5},
                 {"submittedAt", "2026-02-01T09:00:00Z"},
                 {"videos", QJsonArray{QJsonObject{{"url", "https://media.example.net/v/one.mp4"}},
                                       QJsonObject{{"id", "V2"}, {"url", secondRecording}, {"duration", 3}}}},
             }}},
        });
    }

    // Takes any JSON value for the auditions and wraps it in the object the API expects, under the
    // address of the shared date.
    void roster(const QJsonValue &auditions) {
        api.service.on("GET", "/api/session-sheets/by-date/" + date,
                       FakeDudidirService::json(200, QJsonObject{{"auditions", auditions}}));
    }

    // Replies are keyed by path without a host, so a file on the media host is registered here in
    // the same way as one of the service.
    void serve(const QString &path, FakeDudidirService::Reply reply) {
        api.service.on("GET", path, std::move(reply));
    }

    // Blocks until the run has finished or thrown, so the callback's use of this Day ends before
    // the call returns. Progress lines are appended and not cleared; the tests count them after a
    // single run.
    PreparedSession prepare(const RecordList<Take> &existing = {}) {
        return runTask(api.api.prepare(production, date, vault, existing,
                                       [this](const QString &line) { progress.append(line); }));
    }

    // Drops the prepared session; tests that need it as well call outcomeOf around prepare
    // themselves.
    QString outcome(const RecordList<Take> &existing = {}) {
        return outcomeOf([&] { prepare(existing); });
    }

    // Everything in the vault folder, hidden files included.
    // What the run left in the vault, besides the lock every open vault holds.
    QStringList vaultEntries() const {
        // Lists the top level only, so a stored file shows up as its take- folder whatever that
        // contains. The order is that of the listing, and callers that compare several names sort
        // them first.
        QStringList entries =
            QDir(vault.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeOne(QStringLiteral("lock"));
        return entries;
    }

    // Decrypts to a path beside the vault folder, not inside it, so that a later vaultEntries call
    // does not find the plain copy. If the file cannot be opened the bytes are empty and the
    // caller's comparison fails.
    QByteArray restored(const QString &id) const {
        const QString path = vault.root() + QStringLiteral("/../restored-") + id;
        vault.decryptMedia(id, path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        // QFile::remove closes the file before deleting it, so no separate close is needed.
        file.remove();
        return bytes;
    }

    SignedInService api;
    Vault vault;
    // The lines in the order they were reported. Their number also tells how far a failed run got.
    QStringList progress;
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row with init and cleanup around it.
class TstPrepare : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // These four byte arrays are filled by initTestCase and only read afterwards, both as reply
    // bodies and as the expected result of decryption.
    QByteArray m_pdf;
    QByteArray m_movieOne;
    QByteArray m_movieTwo;
    QByteArray m_headshot;
    // Counts up across tests and data rows, so that no two vaults share a folder and leftovers of
    // one run cannot show in another.
    int m_days = 0;

    QString freshRoot() { return m_dir.filePath(QStringLiteral("vault-%1").arg(++m_days)); }

    // A day whose files all answer as they should.
    void serveFiles(Day &day) {
        // Registers the files whether or not the roster mentions them, so a test must override a
        // path after this call, not before it.
        day.serve("/api/files/sides-a.pdf", FakeDudidirService::raw(200, m_pdf, "application/pdf"));
        day.serve("/v/one.mp4", FakeDudidirService::raw(200, m_movieOne, "video/mp4"));
        day.serve("/api/files/two.mp4", FakeDudidirService::raw(200, m_movieTwo, "video/mp4"));
        day.serve("/uploads/ada.png", FakeDudidirService::raw(200, m_headshot, "image/png"));
    }

private slots:
    // Runs once before the other slots. Failing here stops the whole class, which is better than
    // many failures caused by missing media.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_pdf = MediaFixtures::pdf(QStringLiteral("INT. KITCHEN - NIGHT"));
        QVERIFY(m_pdf.startsWith("%PDF-"));
        MediaFixtures::Movie small;
        small.width = 320;
        small.height = 240;
        m_movieOne = movieBytes(m_dir.path(), QStringLiteral("one.mp4"), small);
        // A different picture gives the second movie different bytes, so two recordings stored
        // under each other's id would be noticed.
        small.pattern = QStringLiteral("solid-color");
        small.colour = Qt::red;
        m_movieTwo = movieBytes(m_dir.path(), QStringLiteral("two.mp4"), small);
        QVERIFY(!m_movieOne.isEmpty() && !m_movieTwo.isEmpty());

        QImage portrait(64, 64, QImage::Format_RGB32);
        portrait.fill(Qt::blue);
        // The buffer writes straight into m_headshot, so the encoded image is there once save
        // returns.
        QBuffer png(&m_headshot);
        png.open(QIODevice::WriteOnly);
        QVERIFY(portrait.save(&png, "PNG"));
    }

    // Reports 1 TiB free (2 to the power of 40 bytes), so the results do not depend on the
    // machine's disk. The tests about free space replace this source themselves.
    void init() {
        DiskSpace::setSource([](const QString &) { return std::optional<qint64>(1LL << 40); });
    }

    // An empty source brings back the real reading. It also drops the function set by the test,
    // which may refer to that test's local variables.
    void cleanup() { DiskSpace::setSource({}); }

    void preparesTheRosterWithItsFilesSealed() {
        // Holds the time still while the run lasts, so preparedAt can be compared exactly.
        const FixedClock clock;
        Day day(freshRoot());
        day.serveRoster();
        serveFiles(day);
        // While a recording arrives, its plain copy lies in the vault folder, readable by the owner only.
        QList<QFileDevice::Permissions> copies;
        // Replaces the plain reply with a handler that looks into the vault folder at the moment
        // the second recording is requested. By then the PDF and the first recording must be
        // sealed and their plain copies gone.
        day.api.service.on("GET", "/api/files/two.mp4", [&](const FakeDudidirService::Request &) {
            const QDir folder(day.vault.root());
            for (const QFileInfo &copy : folder.entryInfoList({QStringLiteral("download-*")}, QDir::Files))
                copies.append(copy.permissions());
            return FakeDudidirService::raw(200, m_movieTwo, "video/mp4");
        });

        const PreparedSession prepared = day.prepare();

        // Qt reports the rights of the current user next to those of the owner, so a file with
        // mode 0600 owned by this user carries all four flags.
        const QFileDevice::Permissions ownerOnly =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        // A list of exactly one entry checks two things: the permissions, and that just one plain
        // copy exists at that moment.
        QCOMPARE(copies, QList<QFileDevice::Permissions>{ownerOnly});
        // Saving the headshot reports no line of its own.
        QCOMPARE(day.progress, (QStringList{QStringLiteral("Saving PDF sides for Ada Quill…"),
                                            QStringLiteral("Saving recording 1 for Bo Reyes…"),
                                            QStringLiteral("Saving recording 2 for Bo Reyes…")}));
        // The ids follow the order of saving: the PDF at 0, then the recordings at 1 and 2. The
        // checks below rely on this, and the photo adds no id.
        QCOMPARE(prepared.newMediaIds.size(), 3);
        const QString pdfId = prepared.newMediaIds.at(0);

        QCOMPARE(prepared.day.productionId, production);
        QCOMPARE(prepared.day.date, date);
        QCOMPARE(prepared.day.preparedAt, std::optional<double>(WorkspaceFixture::now));
        QCOMPARE(prepared.day.expectedCount, 2);
        QCOMPARE(prepared.day.people.size(), 2);

        const Person &ada = prepared.day.people.at(0);
        QCOMPARE(ada.id, QStringLiteral("A1"));
        QCOMPARE(ada.name(), QStringLiteral("Ada Quill"));
        QCOMPARE(ada.role, QStringLiteral("Lead"));
        QCOMPARE(ada.location, QStringLiteral("Studio 2"));
        QCOMPARE(ada.status, QStringLiteral("CONFIRMED"));
        QCOMPARE(ada.scheduledTime, QStringLiteral("2026-03-04T10:00:00Z"));
        QCOMPARE(ada.checkinTime, QStringLiteral("2026-03-04T09:55:00Z"));
        QCOMPARE(ada.checkinToken, std::optional<QString>(QStringLiteral("tok-a")));
        QCOMPARE(ada.dudidirId, QStringLiteral("D-100"));
        QCOMPARE(ada.bio, QStringLiteral("Trained in Lyon."));
        // The inactive requirement is left out; "false" as text does not switch one off.
        QCOMPARE(ada.sides, QStringLiteral("INT. KITCHEN") + separator +
                                QStringLiteral("Scene 4\n\nShe waits.") + separator +
                                QStringLiteral("\n\nStill active."));
        QVERIFY(ada.detailsSaved);
        QVERIFY(ada.photoData.has_value());
        // The title comes from the requirement, and the file name is the media id with the
        // extension for its type.
        QCOMPARE(ada.documents, std::optional<QList<SavedDocument>>({SavedDocument(
                                    pdfId, QStringLiteral("Scene 4"), pdfId + QStringLiteral(".pdf"))}));
        QVERIFY(!ada.rosterAbsent.has_value());

        const Person &bo = prepared.day.people.at(1);
        QCOMPARE(bo.dudidirId, QStringLiteral("D-200"));
        QCOMPARE(bo.bio, accented(5'000));
        QCOMPARE(bo.sides, accented(60'000));
        // An empty list, not an absent one: the details were read and hold no PDF. The missing
        // check-in token is likewise present but empty.
        QCOMPARE(bo.documents, std::optional<QList<SavedDocument>>(QList<SavedDocument>{}));
        QCOMPARE(bo.checkinToken, std::optional<QString>(QString()));
        QVERIFY(!bo.photoData.has_value());

        QCOMPARE(prepared.takes.size(), 2);
        const double submitted = *parseInstant(QStringLiteral("2026-02-01T09:00:00Z"));
        // One row per video of the submission, first the one that falls back to the submission's
        // values, then the one with its own.
        const struct {
            QString reference;
            double duration;
        } expected[] = {{QStringLiteral("S1:0"), 12.5}, {QStringLiteral("S1:V2"), 3}};
        for (int i = 0; i < 2; ++i) {
            const Take &take = prepared.takes.at(i);
            // Index 0 is the PDF, so take i has the id at i + 1.
            const QString id = prepared.newMediaIds.at(i + 1);
            QCOMPARE(take.id, id);
            QCOMPARE(take.encryptedName, id);
            QCOMPARE(take.fileName, id + QStringLiteral(".mp4"));
            QCOMPARE(take.productionId, production);
            QCOMPARE(take.auditionId, QStringLiteral("B2"));
            QCOMPARE(take.talentName, QStringLiteral("Bo Reyes"));
            QCOMPARE(take.role, QStringLiteral("Friend"));
            // The submission says 0, which is not a usable take number, so 1 is used. Both videos
            // belong to one submission and share it.
            QCOMPARE(take.number, 1);
            QCOMPARE(take.duration, expected[i].duration);
            QCOMPARE(take.capturedAt, submitted);
            QCOMPARE(take.downloadReference, std::optional<QString>(expected[i].reference));
            // The submission's id, the same for both takes; the download reference is what tells
            // them apart.
            QCOMPARE(take.serverId, std::optional<QString>(QStringLiteral("S1")));
            QVERIFY(!take.favorite && !take.recovered && !take.slate);
        }

        // Each file is sealed whole, the recordings with a still; no plain copy is left behind.
        QCOMPARE(day.restored(pdfId), m_pdf);
        QCOMPARE(day.restored(prepared.newMediaIds.at(1)), m_movieOne);
        QCOMPARE(day.restored(prepared.newMediaIds.at(2)), m_movieTwo);
        QVERIFY(!day.vault.thumbnail(pdfId));
        for (int i = 1; i < 3; ++i) {
            const std::optional<QByteArray> still = day.vault.thumbnail(prepared.newMediaIds.at(i));
            QVERIFY(still);
            // Decoding the bytes as JPEG shows that the still is a real picture and not merely
            // present.
            QVERIFY(!QImage::fromData(*still, "JPEG").isNull());
        }
        // The folder must hold one take- entry per new id and nothing else. Both lists are sorted
        // because the directory listing need not follow the order of saving.
        QStringList folders;
        for (const QString &id : prepared.newMediaIds)
            folders.append(QStringLiteral("take-") + id);
        QStringList entries = day.vaultEntries();
        entries.sort();
        folders.sort();
        QCOMPARE(entries, folders);

        // Our credentials go to the service's own attachments only.
        const FakeDudidirService &service = day.api.service;
        // value(0) gives an empty request if none was received, so the header comparison fails
        // instead of the test crashing.
        const FakeDudidirService::Request own = service.requests("GET", "/api/files/sides-a.pdf").value(0);
        QCOMPARE(own.header("authorization"), QByteArray("Bearer token-1"));
        QCOMPARE(own.header("x-production-id"), production.toUtf8());
        const QList<FakeDudidirService::Request> foreign = service.requests("GET", "/v/one.mp4");
        QCOMPARE(foreign.size(), 1);
        // The same scripted service answered, so the host header is the proof that the request was
        // addressed to the media host.
        QCOMPARE(foreign.first().header("host"), mediaHost.toUtf8());
        QVERIFY(!foreign.first().hasHeader("authorization"));
        QVERIFY(!foreign.first().hasHeader("x-production-id"));
        // The document of the inactive requirement must not be fetched at all, beyond being left
        // out of the result.
        QVERIFY(service.requests("GET", "/api/files/old.pdf").isEmpty());
        // This is the path that looking up the withdrawn entry with its empty id would have
        // produced.
        QVERIFY(service.requests("GET", "/api/auditions/").isEmpty());
    }

    void reusesTakesAlreadyHeld() {
        Day day(freshRoot());
        day.serveRoster();
        serveFiles(day);
        // Another production's take with the same reference does not count.
        Take elsewhere;
        elsewhere.id = elsewhere.encryptedName = QStringLiteral("0B0B0B0B-0000-4000-8000-000000000001");
        elsewhere.productionId = QStringLiteral("p-other");
        elsewhere.auditionId = QStringLiteral("B2");
        elsewhere.downloadReference = QStringLiteral("S1:0");
        // Copied from the other take, so both belong to audition B2; the production and the
        // reference are then changed to make this one match.
        Take held = elsewhere;
        held.id = held.encryptedName = QStringLiteral("0B0B0B0B-0000-4000-8000-000000000002");
        held.productionId = production;
        held.downloadReference = QStringLiteral("S1:V2");
        // Set on this device and unknown to the service, so it survives only if the held take is
        // passed on unchanged.
        held.favorite = true;

        const PreparedSession prepared = day.prepare({elsewhere, held});

        QVERIFY(day.api.service.requests("GET", "/api/files/two.mp4").isEmpty());
        QCOMPARE(day.api.service.requests("GET", "/v/one.mp4").size(), 1);
        // The PDF and the first recording. The held recording brings no new id, which matters
        // because new ids name the media this run has stored.
        QCOMPARE(prepared.newMediaIds.size(), 2);
        QCOMPARE(prepared.takes.size(), 2);
        QCOMPARE(prepared.takes.at(0).id, prepared.newMediaIds.at(1));
        QCOMPARE(prepared.takes.at(1), held);
        // One line for the PDF and one for the first recording; a reused take is not announced.
        QCOMPARE(day.progress.size(), 2);
    }

    void aResetDuringADownloadLeavesNothingStored() {
        Day day(freshRoot());
        day.serveRoster();
        serveFiles(day);
        FakeDudidirService::Reply slow = FakeDudidirService::raw(200, m_movieOne, "video/mp4");
        // Long enough for the reset, 50 ms after the progress line, to land while the reply is
        // still outstanding.
        slow.delayMs = 3'000;
        day.serve("/v/one.mp4", slow);
        DudidirAPI &api = day.api.api;
        const QString outcome = outcomeOf([&] {
            // Calls the API directly rather than through Day, because the progress callback has to
            // trigger the reset.
            runTask(api.prepare(production, date, day.vault, {}, [&](const QString &line) {
                // The user signs out while the first recording is on its way.
                if (line.startsWith(QLatin1String("Saving recording")))
                    QTimer::singleShot(50, &api, [&api] { api.reset(); });
            }));
        });

        // The reset takes precedence over the transfer it interrupts: the caller learns that the
        // session changed, not that a download was cancelled.
        QCOMPARE(outcome, QStringLiteral("changed"));
        // The PDF saved before the recording is gone again.
        QCOMPARE(day.vaultEntries(), QStringList());
    }

    void aFailedDownloadRemovesTheRunsMedia_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        // Both addresses have the same path and differ in the host, so one registration by path
        // serves either row.
        const QString own = QStringLiteral("/api/files/two.mp4");
        const QString foreign = QStringLiteral("https://media.example.net/api/files/two.mp4");
        QTest::newRow("server error") << own << 500 << QByteArray("{}") << downloadFailed;
        // A refusal by the service concerns our sign-in, so it keeps its status and asks to sign
        // in again. The same 401 from a media host, two rows below, says nothing about our account
        // and counts as a failed download.
        QTest::newRow("401 from the service") << own << 401 << QByteArray() << "refused 401: " + refusedFile;
        QTest::newRow("403 from the service") << own << 403 << QByteArray() << "refused 403: " + refusedFile;
        QTest::newRow("401 from a media host") << foreign << 401 << QByteArray() << downloadFailed;
        QTest::newRow("redirect") << own << 302 << QByteArray() << downloadFailed;
        QTest::newRow("empty file") << own << 200 << QByteArray() << emptyOrLarge;
        // The reply is still labelled video/mp4, so the rejection must come from the content and
        // not from the header.
        QTest::newRow("not a movie") << own << 200 << QByteArray("<html>not here</html>")
                                     << QStringLiteral("A recording is not a downloadable MP4/MOV file. This "
                                                       "session has not been marked ready for offline use.");
        // Begins like an MP4 file and so gets past the format check of the row above, but has no
        // playable content. That takes a second check with a sentence of its own.
        QTest::newRow("unplayable movie")
            << own
            << 200
            // The literal's own length, embedded zeros included.
            << QByteArrayLiteral("\0\0\0\x18"
                                 "ftypisom\0\0\0\0 and nothing that plays")
            << QStringLiteral(
                   "A downloaded recording is not playable. The session has not been marked ready offline.");
    }

    void aFailedDownloadRemovesTheRunsMedia() {
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);

        Day day(freshRoot());
        // The failing file is the last of three, so a PDF and a recording are already stored when
        // the run breaks off and there is something to remove.
        day.serveRoster(address);
        serveFiles(day);
        FakeDudidirService::Reply third =
            status == 302 ? FakeDudidirService::redirect(302, "https://media.example.net/v/one.mp4")
                          : FakeDudidirService::raw(status, body, "video/mp4");
        // Must come after serveFiles, which registers a good reply for the same path. QUrl::path
        // drops the host of the foreign address.
        day.serve(QUrl(address).path(), third);

        QCOMPARE(day.outcome(), expected);
        // Three lines prove that the run reached the third file and did not fail earlier for
        // another reason.
        QCOMPARE(day.progress.size(), 3);
        QCOMPARE(day.vaultEntries(), QStringList());
        // The redirect points to the first recording, which is fetched once anyway. A second
        // request would mean that the redirect was followed.
        if (status == 302)
            QCOMPARE(day.api.service.requests("GET", "/v/one.mp4").size(), 1);
    }

    // The excess is found in two ways: from the announced length, or by counting the bytes as they
    // arrive. Both must stop the transfer rather than store the file and measure it afterwards.
    void pdfsAreBoundedWhileTheyTransfer_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QString>("expected");

        QTest::newRow("at the limit") << pdfLimit << false << QStringLiteral("ok");
        QTest::newRow("one byte over, streamed") << pdfLimit + 1 << false << QStringLiteral("cancelled");
        QTest::newRow("one byte over, announced") << pdfLimit + 1 << true << QStringLiteral("cancelled");
    }

    void pdfsAreBoundedWhileTheyTransfer() {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(QString, expected);

        Day day(freshRoot());
        day.roster(QJsonArray{QJsonObject{{"id", "A1"}, {"talent", QJsonObject{{"firstName", "Ada"}}}}});
        day.api.audition(QJsonObject{
            {"id", "A1"},
            {"selfTapeRequirements", QJsonArray{QJsonObject{{"sidesUrl", "/api/files/big.pdf"}}}}});
        // A real PDF followed by a comment that fills it up to the size.
        QByteArray pdf = m_pdf + "%";
        // The "%" is already counted in pdf.size(), and the 1 leaves room for the line feed. With
        // a PDF of 1,000 bytes and the limit as size, 1,001 + 52,427,798 spaces + 1 gives
        // 52,428,800.
        pdf += QByteArray(size - pdf.size() - 1, ' ') + "\n";
        QCOMPARE(qint64(pdf.size()), size);
        FakeDudidirService::Reply reply;
        reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/pdf")));
        if (announced)
            reply.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray::number(size)));
        // Pieces of 1 MiB: the limit makes exactly 50 of them, and one byte more makes a 51st of a
        // single byte, so the streamed case goes over at the very end.
        for (qsizetype at = 0; at < pdf.size(); at += 1 << 20)
            reply.chunks.append(pdf.mid(at, 1 << 20));
        day.serve("/api/files/big.pdf", reply);

        PreparedSession prepared;
        QCOMPARE(outcomeOf([&] { prepared = day.prepare(); }), expected);
        if (expected == QLatin1String("ok")) {
            QCOMPARE(prepared.newMediaIds.size(), 1);
            QCOMPARE(day.restored(prepared.newMediaIds.first()).size(), size);
            // The requirement has no title, so the document gets this default.
            QCOMPARE(prepared.day.people.first().documents->first().title, QStringLiteral("Sides"));
        } else {
            // The part that had already arrived must not stay behind as a plain copy.
            QCOMPARE(day.vaultEntries(), QStringList());
        }
    }

    // The rows give only the fields under test; the test itself adds the ids and the address.
    // Values of the wrong type are ignored, not converted.
    void takeFieldsFollowTheSubmission_data() {
        QTest::addColumn<QJsonObject>("submission");
        QTest::addColumn<QJsonObject>("video");
        QTest::addColumn<int>("number");
        QTest::addColumn<double>("capturedAt");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("reference");

        const QString captured = QStringLiteral("2026-02-02T08:30:00.250Z");
        const QString submitted = QStringLiteral("2026-02-01T09:00:00Z");
        // Both times are readable and the capture time wins. The video's 4.5 seconds win over the
        // submission's 9.
        QTest::newRow("capture time first, the video's own duration")
            << QJsonObject{{"takeNumber", 3},
                           {"capturedAt", captured},
                           {"submittedAt", submitted},
                           {"duration", 9}}
            << QJsonObject{{"id", "V9"}, {"duration", 4.5}} << 3 << *parseInstant(captured) << 4.5
            << QStringLiteral("S7:V9");
        // Falls back field by field: -2 becomes 1, "yesterday" gives way to the submission time,
        // the id 5 is not text and so gives S7:0, and the duration "3" is not a number and so
        // gives way to 9.
        QTest::newRow("negative number, unreadable capture time, numeric video id")
            << QJsonObject{{"takeNumber", -2},
                           {"capturedAt", "yesterday"},
                           {"submittedAt", submitted},
                           {"duration", 9}}
            << QJsonObject{{"id", 5}, {"duration", "3"}} << 1 << *parseInstant(submitted) << 9.0
            << QStringLiteral("S7:0");
        // The text "4" does not count as a number, so the take is 1. With no time to read, the
        // moment of preparation is used, and a missing duration becomes 0.
        QTest::newRow("number as text, no times, no durations")
            << QJsonObject{{"takeNumber", "4"}} << QJsonObject{} << 1 << WorkspaceFixture::now << 0.0
            << QStringLiteral("S7:0");
        // 2.5 is not a whole number and is not rounded: the take is 1. A time without a zone does
        // not name a definite instant, so it is treated as unreadable.
        QTest::newRow("fractional number, capture time without a zone")
            << QJsonObject{{"takeNumber", 2.5}, {"capturedAt", "2026-02-02T08:30:00"}} << QJsonObject{} << 1
            << WorkspaceFixture::now << 0.0 << QStringLiteral("S7:0");
    }

    void takeFieldsFollowTheSubmission() {
        QFETCH(QJsonObject, submission);
        QFETCH(QJsonObject, video);
        QFETCH(int, number);
        QFETCH(double, capturedAt);
        QFETCH(double, duration);
        QFETCH(QString, reference);

        // Needed by the rows that fall back to the current time; without it capturedAt could not
        // be compared exactly.
        const FixedClock clock;
        Day day(freshRoot());
        day.roster(QJsonArray{QJsonObject{{"id", "A1"}, {"talent", QJsonObject{{"firstName", "Ada"}}}}});
        // The fetched objects are this test's own copies, so adding the required fields leaves the
        // table as it was.
        video.insert("url", "/api/files/two.mp4");
        submission.insert("id", "S7");
        submission.insert("videos", QJsonArray{video});
        day.api.audition(QJsonObject{{"id", "A1"}, {"selfTapeSubmissions", QJsonArray{submission}}});
        serveFiles(day);

        const PreparedSession prepared = day.prepare();

        QCOMPARE(prepared.takes.size(), 1);
        const Take &take = prepared.takes.first();
        QCOMPARE(take.number, number);
        QCOMPARE(take.capturedAt, capturedAt);
        QCOMPARE(take.duration, duration);
        QCOMPARE(take.downloadReference, std::optional<QString>(reference));
        QCOMPARE(take.serverId, std::optional<QString>(QStringLiteral("S7")));
    }

    // The real reading asks the volume itself; a volume that cannot be read is a file error, not a request
    // to free up space.
    void freeSpaceIsReadFromTheVaultsVolume() {
        // Undoes the source set by init so that the real volume is asked.
        DiskSpace::setSource({});
        const std::optional<qint64> space = DiskSpace::available(m_dir.path());
        QVERIFY(space && *space > 0);
        // Other programs may write to the disk between the two readings, so they need to agree
        // only to within 1 GiB.
        QVERIFY(qAbs(*space - QStorageInfo(m_dir.path()).bytesAvailable()) < (1LL << 30));

        Day day(freshRoot());
        day.roster(QJsonArray{QJsonObject{{"id", "A1"}}});
        day.api.audition(QJsonObject{
            {"id", "A1"},
            {"selfTapeRequirements", QJsonArray{QJsonObject{{"sidesUrl", "/api/files/sides-a.pdf"}}}}});
        serveFiles(day);
        // Removed after the vault was opened, so the run starts normally and first meets the
        // missing folder when it asks for the free space.
        QVERIFY(QDir(day.vault.root()).removeRecursively());
        // Stays 0 if nothing is thrown and becomes -1 for another exception, so both of these fail
        // the comparison with ENOENT.
        int code = 0;
        try {
            day.prepare();
        } catch (const FileError &error) {
            code = error.code();
        } catch (...) {
            code = -1;
        }
        QCOMPARE(code, ENOENT);
        // The space is checked before the file is requested, so no download starts.
        QVERIFY(day.api.service.requests("GET", "/api/files/sides-a.pdf").isEmpty());
    }

    // The rule is free space > 2 × limit + 512 MiB. For a PDF that is 104,857,600 + 536,870,912 =
    // 641,728,512 bytes; for a video with its 2 GiB limit, 4,294,967,296 + 536,870,912 =
    // 4,831,838,208. Exactly this much is still too little. The sentences name a whole number of
    // GB above the bound.
    void freeSpaceMustExceedTwiceTheLimitAndAReserve_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<qint64>("space");
        QTest::addColumn<QString>("expected");

        const QString oneGb = QStringLiteral("Free up at least 1 GB before saving this session’s files.");
        const QString fiveGb = QStringLiteral("Free up at least 5 GB before saving this session’s files.");
        QTest::newRow("pdf, exactly the rule") << false << qint64(641'728'512) << oneGb;
        QTest::newRow("pdf, one byte more") << false << qint64(641'728'513) << QStringLiteral("ok");
        // The test turns -1 into an absent reading, which counts as too little space.
        QTest::newRow("pdf, unknown space") << false << qint64(-1) << oneGb;
        QTest::newRow("video, exactly the rule") << true << qint64(4'831'838'208) << fiveGb;
        QTest::newRow("video, one byte more") << true << qint64(4'831'838'209) << QStringLiteral("ok");
    }

    void freeSpaceMustExceedTwiceTheLimitAndAReserve() {
        QFETCH(bool, video);
        QFETCH(qint64, space);
        QFETCH(QString, expected);

        Day day(freshRoot());
        QString asked;
        // Also records the path it is asked about, because the space that matters is on the
        // vault's volume and not on some other one.
        DiskSpace::setSource([&asked, space](const QString &path) {
            asked = path;
            return space < 0 ? std::nullopt : std::optional<qint64>(space);
        });
        day.roster(QJsonArray{QJsonObject{{"id", "A1"}}});
        const QJsonObject attachment =
            video ? QJsonObject{{"selfTapeSubmissions",
                                 QJsonArray{QJsonObject{
                                     {"id", "S1"},
                                     {"videos", QJsonArray{QJsonObject{{"url", "/api/files/two.mp4"}}}}}}}}
                  : QJsonObject{{"selfTapeRequirements",
                                 QJsonArray{QJsonObject{{"sidesUrl", "/api/files/sides-a.pdf"}}}}};
        // The audition holds one kind of attachment only, so the run applies just the PDF rule or
        // just the video rule.
        QJsonObject detail = attachment;
        detail.insert("id", "A1");
        day.api.audition(detail);
        serveFiles(day);

        QCOMPARE(day.outcome(), expected);
        QCOMPARE(asked, day.vault.root());
        const QString path =
            video ? QStringLiteral("/api/files/two.mp4") : QStringLiteral("/api/files/sides-a.pdf");
        // Too little space must be noticed before the transfer, so a refused file is not requested
        // even once.
        QCOMPARE(day.api.service.requests("GET", path).size(), expected == QLatin1String("ok") ? 1 : 0);
        if (expected != QLatin1String("ok"))
            QCOMPARE(day.vaultEntries(), QStringList());
    }

    // The date becomes part of the request path, so anything but four, two and two digits with
    // hyphens must be stopped before it gets there.
    void theDateIsCheckedBeforeAnyRequest_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("valid");

        // Only the shape is checked, in ASCII digits.
        QTest::newRow("impossible but well formed") << QStringLiteral("2026-13-45") << true;
        QTest::newRow("short fields") << QStringLiteral("2026-1-5") << false;
        QTest::newRow("trailing text") << QStringLiteral("2026-03-04x") << false;
        // In Perl-style patterns a closing $ also matches before a final line feed, so a check
        // written that way would let this through.
        QTest::newRow("trailing line feed") << QStringLiteral("2026-03-04\n") << false;
        // Full-width digits are digits in Unicode, so a check that accepts any digit character
        // would let them pass.
        QTest::newRow("other digits") << QStringLiteral("２０２６-03-04") << false;
        // Starts with a valid date, but the rest would lead the request to another path.
        QTest::newRow("path") << QStringLiteral("2026-03-04/../x") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void theDateIsCheckedBeforeAnyRequest() {
        QFETCH(QString, date);
        QFETCH(bool, valid);

        Day day(freshRoot());
        // Registered for the rejected dates too, so that a request sent by mistake is answered and
        // then counted below.
        day.api.service.on("GET", "/api/session-sheets/by-date/" + date,
                           FakeDudidirService::json(200, QJsonObject{{"auditions", QJsonArray()}}));
        PreparedSession prepared;
        const QString outcome =
            outcomeOf([&] { prepared = runTask(day.api.api.prepare(production, date, day.vault, {}, {})); });
        if (!valid) {
            QCOMPARE(outcome, QStringLiteral("Choose a valid session date."));
            QCOMPARE(day.api.service.requests().size(), 0);
            return;
        }
        QCOMPARE(outcome, QStringLiteral("ok"));
        // Just the roster: with no auditions there are no details or files to ask for.
        QCOMPARE(day.api.service.requests().size(), 1);
        QCOMPARE(prepared.day.date, date);
        QVERIFY(prepared.day.people.isEmpty());
        QCOMPARE(prepared.day.expectedCount, 0);
        QVERIFY(prepared.takes.isEmpty() && prepared.newMediaIds.isEmpty());
    }

    void unreadableRepliesFailTheRun_data() {
        QTest::addColumn<QJsonValue>("roster");
        QTest::addColumn<QJsonObject>("detail");
        QTest::addColumn<QString>("expected");

        const QString unreadable = QStringLiteral("The session roster could not be read.");
        const QJsonArray one{QJsonObject{{"id", "A1"}}};
        const QJsonObject plain{{"id", "A1"}};
        // A list where the object with the auditions is expected.
        QTest::newRow("roster is a list") << QJsonValue(QJsonArray{one}) << plain << unreadable;
        QTest::newRow("auditions missing") << QJsonValue(QJsonObject{}) << plain << unreadable;
        // One entry that is not an object fails the whole roster, even though the entry before it
        // is good; leaving it out would silently lose a person.
        QTest::newRow("auditions with a number")
            << QJsonValue(QJsonObject{{"auditions", QJsonArray{QJsonObject{{"id", "A1"}}, 3}}}) << plain
            << unreadable;
        // An id must be text; the number is not converted.
        QTest::newRow("numeric audition id")
            << QJsonValue(QJsonObject{{"auditions", QJsonArray{QJsonObject{{"id", 7}}}}}) << plain
            << QStringLiteral("The session has an invalid audition.");
        // The PDF saved before the bad submission is removed again.
        QTest::newRow("numeric submission id")
            << QJsonValue(QJsonObject{{"auditions", one}})
            << QJsonObject{{"id", "A1"},
                           {"selfTapeRequirements",
                            QJsonArray{QJsonObject{{"sidesUrl", "/api/files/sides-a.pdf"}}}},
                           {"selfTapeSubmissions", QJsonArray{QJsonObject{{"id", 12}}}}}
            << QStringLiteral("A recording has no ORV reference.");
        // An empty detail is the table's mark for a reply that is a list instead of an object.
        // Unlike a bad roster, it does not fail the run.
        QTest::newRow("detail is no object")
            << QJsonValue(QJsonObject{{"auditions", one}}) << QJsonObject{} << QStringLiteral("ok");
    }

    void unreadableRepliesFailTheRun() {
        QFETCH(QJsonValue, roster);
        QFETCH(QJsonObject, detail);
        QFETCH(QString, expected);

        Day day(freshRoot());
        // Registered directly because Day::roster would wrap the value in an object, and some rows
        // need the outer shape to be wrong.
        day.api.service.on("GET", "/api/session-sheets/by-date/" + date,
                           FakeDudidirService::json(200, roster));
        if (detail.isEmpty())
            day.serve("/api/auditions/A1", FakeDudidirService::json(200, QJsonArray{1, 2}));
        else
            day.api.audition(detail);
        serveFiles(day);

        PreparedSession prepared;
        QCOMPARE(outcomeOf([&] { prepared = day.prepare(); }), expected);
        // Holds for the successful row too, since that person has no attachments to store.
        QCOMPARE(day.vaultEntries(), QStringList());
        if (expected == QLatin1String("ok")) {
            // Nothing could be read about the audition, yet the person is prepared.
            const Person &person = prepared.day.people.value(0);
            QCOMPARE(person.id, QStringLiteral("A1"));
            // Set although the reply had no usable content: the details were requested and
            // answered, and the fields simply stay empty.
            QVERIFY(person.detailsSaved);
            QVERIFY(person.dudidirId.isEmpty() && person.bio.isEmpty() && person.sides.isEmpty());
            QCOMPARE(person.documents, std::optional<QList<SavedDocument>>(QList<SavedDocument>{}));
        }
    }
};

// Supplies main with a Qt application object and runs the slots. The moc output is included after
// it because the class with Q_OBJECT is defined in a source file; without it the meta-object code
// would be missing at link time.
QTEST_MAIN(TstPrepare)
#include "tst_prepare.moc"
