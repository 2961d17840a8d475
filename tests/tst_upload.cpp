/*
 * Checks the upload of a sealed take: the exact bytes of the multipart request, the failures that
 * stop it and what is left in the vault folder. sealedTake writes a movie of known bytes, seals it
 * and returns the take that names it; the upload restores it and sends it to a fake service, which
 * keeps the requests for comparison. The callback given to upload runs after the preparation and
 * before the request goes out, and the tests use it to count, to look around, to fail or to end
 * the session. Each row starts with its own signed-in service, folder and vault.
 */
#include "CryptoError.h"
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "FileError.h"
#include "SignedInService.h"
#include "TestSupport.h"
#include "Text.h"
#include "Vault.h"
#include "WorkspaceFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>

using Reply = FakeDudidirService::Reply;

namespace {

const QString videosPath = QStringLiteral("/api/auditions/a-waiting/videos");

// The movie bytes of a take: a pattern that no two offsets share within a block, so a misplaced or dropped
// block shows.
QByteArray movieBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The factor 7 makes neighbouring bytes differ, and i / 251 shifts the pattern by one every
    // 251 bytes so that it does not simply repeat every 256. Byte 1 is 7, and byte 251 is 1757 + 1
    // = 1758, which leaves 222 in eight bits.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

// Turns the way some work ended into text: the tests below expect ok, changed, refused or the
// sentence of the error.
QString outcome(const std::function<void()> &work) {
    return WorkspaceFixture::outcome(work);
}

// How some work with a sealed take ended, for comparing the upload with restoring the take.
QString failure(const std::function<void()> &work) {
    // The prefix keeps the kinds of error apart, so a damaged chunk cannot be mistaken for a
    // missing file. Exceptions of other types pass through to the test.
    try {
        work();
    } catch (const DudidirError &error) {
        return error.errorDescription();
    } catch (const CryptoError &error) {
        return QStringLiteral("cryptography: ") + QString::fromUtf8(error.what());
    } catch (const FileError &error) {
        return QStringLiteral("file: ") + QString::fromLocal8Bit(std::strerror(error.code()));
    }
    return QStringLiteral("ok");
}

// Files in the vault folder, where an upload once wrote its plain copies.
QStringList plainFiles(const QString &root) {
    // Lists files only, so the folders of sealed takes do not appear. The Hidden flag adds names
    // that begin with a dot.
    return QDir(root).entryList(QDir::Files | QDir::Hidden);
}

// Upload files that earlier versions left in the vault folder.
QStringList leftovers(const QString &root) {
    return QDir(root).entryList({QStringLiteral("upload-media-*"), QStringLiteral("*.upload")},
                                QDir::Files | QDir::Hidden);
}

} // namespace

class UploadTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendsTheMultipartForm_data();
    void sendsTheMultipartForm();
    void temporaryFilesAreRemovedOnEveryWayOut_data();
    void temporaryFilesAreRemovedOnEveryWayOut();
    void unauthorisedIsNotRetried();
    void unsafeTakesAreRefusedBeforeAnything_data();
    void unsafeTakesAreRefusedBeforeAnything();
    void resetWhilePreparingSendsNothing();
    void resetWhileMarkingTheWriteSendsNothing();
    void uploadsUseFreshBoundaries();
    void aDamagedTakeIsNeverSentWhole_data();
    void aDamagedTakeIsNeverSentWhole();

private:
    // Seals a movie of `size` bytes under a new id and returns the take that names it.
    Take sealedTake(qsizetype size, const QString &fileName = QStringLiteral("dudidir-take.mov"));

    std::unique_ptr<SignedInService> m_online;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Vault> m_vault;
};

void UploadTest::init() {
    m_online = std::make_unique<SignedInService>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_vault = std::make_unique<Vault>(WorkspaceFixture::owner, m_folder->path() + QStringLiteral("/vault"),
                                      QByteArray(32, 'k'));
    // The usual answer. A test that needs another one registers it for the same path before it
    // starts the upload.
    m_online->service.on("POST", videosPath, FakeDudidirService::json(201, QJsonObject{{"id", "video-1"}}));
}

// Released in the reverse of the order in which init made them, so the vault is gone before its
// folder is deleted.
void UploadTest::cleanup() {
    m_vault.reset();
    m_folder.reset();
    m_online.reset();
}

// With a size of 0 nothing is sealed, which gives a take whose media is missing from the vault.
Take UploadTest::sealedTake(qsizetype size, const QString &fileName) {
    Take take(Text::newUuid(), WorkspaceFixture::production, QStringLiteral("a-waiting"),
              QStringLiteral("First Last"), QStringLiteral("Role"), 3, 12.5, fileName, QString());
    take.encryptedName = take.id;
    take.capturedAt = WorkspaceFixture::now;
    if (size > 0) {
        const QString source = m_folder->path() + QStringLiteral("/source.mov");
        QFile file(source);
        // QVERIFY returns without a value and so cannot be used in a function that returns a Take;
        // qFatal ends the whole run instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(movieBytes(size)) != size)
            qFatal("could not write the movie");
        file.close();
        m_vault->encryptMedia(source, take.id);
        // The plain movie lies beside the vault folder and goes away here, so the upload can only
        // draw on the sealed copy.
        QFile::remove(source);
    }
    return take;
}

void UploadTest::sendsTheMultipartForm_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("capturedAt");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("durationText");
    QTest::addColumn<QByteArray>("capturedText");

    // 12.5 seconds are sent as 13, and a capture time of 0 is the start of 1970, since the time
    // counts in seconds from there.
    QTest::newRow("mov, half rounds up")
        << "dudidir-1.mov" << 12.5 << 0.0 << qsizetype(3000) << QByteArray("video/quicktime")
        << QByteArray("13") << QByteArray("1970-01-01T00:00:00Z");
    // The extra 0.75 seconds are cut off and not rounded: rounding would give 10:00:01.
    QTest::newRow("mp4, below half rounds down")
        << "clip.mp4" << 12.49 << WorkspaceFixture::now + 0.75 << qsizetype(1) << QByteArray("video/mp4")
        << QByteArray("12") << QByteArray("2026-03-04T10:00:00Z");
    // The file ending is compared with its case, so .MP4 falls back to the QuickTime type.
    QTest::newRow("upper-case MP4 is not mp4")
        << "clip.MP4" << 0.4 << WorkspaceFixture::now << qsizetype(5'000'000) << QByteArray("video/quicktime")
        << QByteArray("0") << QByteArray("2026-03-04T10:00:00Z");
    // -2.5 has to become -3. Rounding by adding a half and taking the floor would give -2, and so
    // would rounding to the nearest even number.
    QTest::newRow("negative half rounds away from zero")
        << "take one.mov" << -2.5 << WorkspaceFixture::now << qsizetype(10) << QByteArray("video/quicktime")
        << QByteArray("-3") << QByteArray("2026-03-04T10:00:00Z");
    // More chunks than are restored ahead of the sending: every place in the read-ahead takes a later chunk,
    // the last one short.
    QTest::newRow("six chunks, beyond the read-ahead")
        << "long take.mov" << 95.0 << WorkspaceFixture::now << qsizetype(5 * Vault::chunkSize + 4099)
        << QByteArray("video/quicktime") << QByteArray("95") << QByteArray("2026-03-04T10:00:00Z");
}

void UploadTest::sendsTheMultipartForm() {
    QFETCH(QString, fileName);
    QFETCH(double, duration);
    QFETCH(double, capturedAt);
    QFETCH(qsizetype, size);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, durationText);
    QFETCH(QByteArray, capturedText);

    Take take = sealedTake(size, fileName);
    take.duration = duration;
    take.capturedAt = capturedAt;

    // Called once everything is ready and before anything reached the service: what it finds is recorded
    // and checked afterwards.
    int calls = 0;
    // Starts at -1, which no count of requests can be, so a callback that never ran does not pass
    // for one that saw no requests.
    qsizetype requestsBefore = -1;
    const QStringList filesBefore = plainFiles(m_vault->root());
    QStringList filesWhileSending;
    const QString result = runTask(m_online->api.upload(take, *m_vault, [&] {
        // A failing QCOMPARE in here would return from the callback only and let the upload go on,
        // so values are just noted.
        ++calls;
        requestsBefore = m_online->service.requests().size();
        filesWhileSending = plainFiles(m_vault->root());
    }));
    QCOMPARE(result, QStringLiteral("video-1"));
    QCOMPARE(calls, 1);
    QCOMPARE(requestsBefore, 0);
    // The take is restored as it is sent: no plain copy of it reaches the disk.
    QCOMPARE(filesWhileSending, filesBefore);

    const QList<FakeDudidirService::Request> sent = m_online->service.requests();
    QCOMPARE(sent.size(), 1);
    const FakeDudidirService::Request &request = sent.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, videosPath);
    QCOMPARE(request.header("x-production-id"), QByteArray("p-1"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer token-1"));
    QVERIFY(!request.hasHeader("accept"));

    // The anchors \A and \z make the pattern cover the whole header. The boundary is orv- followed
    // by a UUID in capitals, and it is captured to build the expected body.
    const QRegularExpression header(
        QStringLiteral("\\Amultipart/form-data; "
                       "boundary=(orv-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\\z"));
    const QRegularExpressionMatch match = header.match(QString::fromLatin1(request.header("content-type")));
    QVERIFY2(match.hasMatch(), request.header("content-type").constData());
    const QByteArray boundary = match.captured(1).toLatin1();

    const auto field = [&](const char *name, const QByteArray &value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
               "\r\n";
    };
    // The order of the parts is fixed, and the notes are sent even though they are empty. The
    // movie comes last, and the closing boundary has two more hyphens at its end.
    const QByteArray expected =
        field("takeNumber", "3") + field("duration", durationText) + field("source", "IN_PERSON") +
        field("capturedAt", capturedText) + field("notes", "") + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"video\"; filename=\"" + fileName.toUtf8() +
        "\"\r\nContent-Type: " + contentType + "\r\n\r\n" + movieBytes(size) + "\r\n--" + boundary + "--\r\n";
    QCOMPARE(request.body.size(), expected.size());
    // QVERIFY only says whether the bytes agree; the size compared before it tells a dropped block
    // from a changed one.
    QVERIFY(request.body == expected);
    QVERIFY(leftovers(m_vault->root()).isEmpty());
}

// The last column counts the requests that reached the service: none when the upload fails before
// sending, one when it fails on the answer.
void UploadTest::temporaryFilesAreRemovedOnEveryWayOut_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("requests");

    QTest::newRow("accepted") << "accepted"
                              << "ok" << 1;
    QTest::newRow("413") << "413"
                         << "refused 413" << 1;
    QTest::newRow("beforeWrite throws") << "beforeWrite"
                                        << "The workspace could not be saved." << 0;
    QTest::newRow("media missing") << "missing"
                                   << "file error" << 0;
    QTest::newRow("reply without id") << "no id"
                                      << "ORV returned no saved reference. This item needs verification "
                                         "before retrying."
                                      << 1;
    QTest::newRow("reset while waiting") << "reset"
                                         << "changed" << 1;
}

void UploadTest::temporaryFilesAreRemovedOnEveryWayOut() {
    QFETCH(QString, way);
    QFETCH(QString, expected);
    QFETCH(int, requests);

    // A size of 0 leaves the vault without media for this take.
    const Take take = sealedTake(way == QLatin1String("missing") ? 0 : 70'000);
    if (way == QLatin1String("413"))
        m_online->service.on("POST", videosPath,
                             FakeDudidirService::json(413, QJsonObject{{"message", "Too large"}}));
    // The id is a number where text is expected, so it counts as no id. The work may have been
    // saved all the same, hence the sentence that asks for verification.
    if (way == QLatin1String("no id"))
        m_online->service.on("POST", videosPath, FakeDudidirService::json(200, QJsonObject{{"id", 7}}));
    if (way == QLatin1String("reset")) {
        // The session ends once the whole upload has arrived, while its answer is still held back.
        m_online->service.on("POST", videosPath, [this](const FakeDudidirService::Request &) {
            // The timer runs the reset from the event loop, after this handler has returned its
            // held answer, so the client is already waiting when its session ends.
            QTimer::singleShot(0, &m_online->api, [this] { m_online->api.reset(); });
            Reply answer = FakeDudidirService::json(200, QJsonObject{{"id", "video-1"}});
            answer.held = true;
            return answer;
        });
    }

    const auto beforeWrite = [&] {
        if (way == QLatin1String("beforeWrite"))
            throw DudidirError::invalid(QStringLiteral("The workspace could not be saved."));
    };
    QString result;
    try {
        // The error for missing media is not one that outcome turns into text, so it arrives in
        // the catch below and gets a fixed wording there.
        result = outcome([&] { runTask(m_online->api.upload(take, *m_vault, beforeWrite)); });
    } catch (const std::exception &) {
        result = QStringLiteral("file error");
    }
    // The text from outcome carries no status. 413 is the only refusal that these rows set up, so
    // it is added here.
    if (result == QLatin1String("refused"))
        result += QStringLiteral(" 413");
    QCOMPARE(result, expected);
    QCOMPARE(m_online->service.requests().size(), requests);
    QVERIFY(leftovers(m_vault->root()).isEmpty());
}

// A 401 is treated like any other refusal: the caller gets the status and the service's own
// message. Trying again could store the take twice, and a refresh would show as a second request.
void UploadTest::unauthorisedIsNotRetried() {
    const Take take = sealedTake(100);
    m_online->service.on("POST", videosPath,
                         FakeDudidirService::json(401, QJsonObject{{"message", "Token expired"}}));
    std::optional<DudidirError> failure;
    try {
        runTask(m_online->api.upload(take, *m_vault, [] {}));
    } catch (const DudidirError &error) {
        failure = error;
    }
    QVERIFY(failure);
    QCOMPARE(failure->kind(), DudidirError::Kind::refused);
    QCOMPARE(failure->status(), 401);
    QCOMPARE(failure->errorDescription(), QStringLiteral("Token expired"));
    // One request, and no refresh.
    QCOMPARE(m_online->service.requests().size(), 1);
    QVERIFY(leftovers(m_vault->root()).isEmpty());
}

void UploadTest::unsafeTakesAreRefusedBeforeAnything_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("capturedAt");
    QTest::addColumn<QString>("expected");

    const QString badName =
        QStringLiteral("This take's file name cannot be sent to ORV. Nothing was uploaded.");
    const QString badDuration = QStringLiteral("This take has no valid duration and cannot be uploaded.");
    const double now = WorkspaceFixture::now;
    // The name stands between double quotes in the header of the movie part, so a quote inside it
    // would end the name early.
    QTest::newRow("double quote") << "a\".mov" << 1.0 << now << badName;
    // A line break in the name would start a new header line of the sender's choosing.
    QTest::newRow("header injection") << "a.mov\"\r\nX-Injected: 1\r\n" << 1.0 << now << badName;
    QTest::newRow("line feed") << "a\n.mov" << 1.0 << now << badName;
    QTest::newRow("not a number") << "a.mov" << std::numeric_limits<double>::quiet_NaN() << now
                                  << badDuration;
    QTest::newRow("infinite") << "a.mov" << std::numeric_limits<double>::infinity() << now << badDuration;
    // The largest signed 64-bit number is about 9.22e18. Converting a larger double, an infinity
    // or a NaN to such an integer is undefined in C++, so the range has to be checked before the
    // duration is written as a whole number.
    QTest::newRow("beyond 64 bits") << "a.mov" << 1e19 << now << badDuration;
    QTest::newRow("capture time out of range")
        << "a.mov" << 1.0 << std::numeric_limits<double>::infinity()
        << "This take has no valid capture time and cannot be uploaded.";
}

void UploadTest::unsafeTakesAreRefusedBeforeAnything() {
    QFETCH(QString, fileName);
    QFETCH(double, duration);
    QFETCH(double, capturedAt);
    QFETCH(QString, expected);

    // The movie itself is sealed and complete, so the refusal can only come from the fields
    // changed here.
    Take take = sealedTake(100, fileName);
    take.duration = duration;
    take.capturedAt = capturedAt;
    int calls = 0;
    QCOMPARE(outcome([&] { runTask(m_online->api.upload(take, *m_vault, [&] { ++calls; })); }), expected);
    // The callback marks the point where sending begins, so zero calls show that the refusal came
    // earlier.
    QCOMPARE(calls, 0);
    QVERIFY(m_online->service.requests().isEmpty());
    QVERIFY(leftovers(m_vault->root()).isEmpty());
}

void UploadTest::resetWhilePreparingSendsNothing() {
    const Take take = sealedTake(3 * Vault::chunkSize);
    int calls = 0;
    // The preparation runs on another thread; the reset lands before it is awaited.
    QCoro::Task<QString> upload = m_online->api.upload(take, *m_vault, [&] { ++calls; });
    // A QCoro task starts running when it is called and not when it is awaited, so the upload is
    // already under way when the session ends here.
    m_online->api.reset();
    QCOMPARE(outcome([&] { runTask(std::move(upload)); }), QStringLiteral("changed"));
    QCOMPARE(calls, 0);
    QVERIFY(m_online->service.requests().isEmpty());
    QVERIFY(leftovers(m_vault->root()).isEmpty());
}

void UploadTest::resetWhileMarkingTheWriteSendsNothing() {
    const Take take = sealedTake(10);
    // Marking the operation write-started is where a sign-out can still come between: nothing goes out.
    QCOMPARE(outcome([&] { runTask(m_online->api.upload(take, *m_vault, [&] { m_online->api.reset(); })); }),
             QStringLiteral("changed"));
    // Gives a request that was wrongly sent the time to arrive, since it would otherwise be missed
    // by the check that follows.
    QTest::qWait(50);
    QVERIFY(m_online->service.requests().isEmpty());
    QVERIFY(leftovers(m_vault->root()).isEmpty());
}

void UploadTest::uploadsUseFreshBoundaries() {
    const Take take = sealedTake(10);
    for (int i = 0; i < 2; ++i)
        runTask(m_online->api.upload(take, *m_vault, [] {}));
    const QList<FakeDudidirService::Request> sent = m_online->service.requests();
    QCOMPARE(sent.size(), 2);
    // The boundary is the one part of this header that may vary, so two different headers mean two
    // different boundaries.
    QVERIFY(sent[0].header("content-type") != sent[1].header("content-type"));
}

// The last column counts the calls of the callback: 0 when the damage is found during the
// preparation, 1 when the sending had already been announced.
void UploadTest::aDamagedTakeIsNeverSentWhole_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("writes");

    const QString changed = QStringLiteral("cryptography: The sealed data is not authentic.");
    // Found before anything is sent.
    QTest::newRow("a changed byte in the first chunk") << "flip" << 0 << changed << 0;
    // Chunk 2 is the last of three, so a missing file has to be noticed before the sending gets
    // anywhere near it.
    QTest::newRow("a chunk missing") << "remove" << 2 << "file: No such file or directory" << 0;
    QTest::newRow("a chunk cut short") << "truncate" << 1 << "The local recording is incomplete." << 0;
    // Found only when sending reaches it: the request ends short of its length.
    QTest::newRow("a changed byte in a later chunk") << "flip" << 2 << changed << 1;
}

void UploadTest::aDamagedTakeIsNeverSentWhole() {
    QFETCH(QString, damage);
    QFETCH(int, chunk);
    QFETCH(QString, expected);
    QFETCH(int, writes);

    // Two full chunks and a short one of 1000 bytes, stored as 0.aes, 1.aes and 2.aes in the
    // folder of the take.
    const Take take = sealedTake(2 * Vault::chunkSize + 1000);
    QFile file(m_vault->root() + QStringLiteral("/take-") + take.id + QLatin1Char('/') +
               QString::number(chunk) + QStringLiteral(".aes"));
    if (damage == QLatin1String("remove")) {
        QVERIFY(file.remove());
    } else {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray sealed = file.readAll();
        if (damage == QLatin1String("flip")) {
            // One bit changes and the length stays the same, so a check of sizes cannot find it;
            // only the authentication of the chunk can.
            sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 0x01);
            // Reading has moved the position to the end of the file, so without the seek the bytes
            // would be appended and not replaced.
            QVERIFY(file.seek(0) && file.write(sealed) == sealed.size());
        } else {
            QVERIFY(file.resize(sealed.size() / 2));
        }
        file.close();
    }

    int calls = 0;
    QCOMPARE(failure([&] { runTask(m_online->api.upload(take, *m_vault, [&] { ++calls; })); }), expected);
    // Checked apart from the error, because a changed byte gives the same sentence in the first
    // chunk and in a later one; only the count tells when it was found.
    QCOMPARE(calls, writes);
    // A body cut short of its length is no request to the service.
    QTest::qWait(100);
    QVERIFY(m_online->service.requests().isEmpty());
    QVERIFY(leftovers(m_vault->root()).isEmpty());
    // Restoring the take for playback finds a changed byte the same way.
    if (damage == QLatin1String("flip"))
        QCOMPARE(failure([&] { m_vault->decryptMedia(take.id, m_folder->filePath(QStringLiteral("copy"))); }),
                 expected);
}

QTEST_GUILESS_MAIN(UploadTest)
#include "tst_upload.moc"
