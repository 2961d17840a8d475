#include "BoundedDownload.h"
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"
#include "NetworkError.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using Reply = FakeDudidirService::Reply;

namespace {

constexpr qint64 limit = 1000;
const QString filePath = QStringLiteral("/files/take.mp4");
const QUrl fileUrl(QStringLiteral("https://downloads.orvanel.example/files/take.mp4"));

HttpRequest get(const QUrl &address) {
    HttpRequest request;
    request.url = address;
    return request;
}

// What one download ended with.
struct Outcome {
    bool finished = false;
    std::optional<BoundedDownload::Result> result;
    std::optional<NetworkError::Kind> error;
    // What a person is shown.
    QString sentence;
};

// Starts a download and lets the test wait for its end with QTRY_*: a download that wrongly waits for a body
// that never comes then fails the test instead of hanging it.
QCoro::Task<void> start(BoundedDownload &download, HttpTransport &network, QString file, Outcome &outcome) {
    try {
        outcome.result = co_await download.download(&network, get(fileUrl), file);
    } catch (const NetworkError &error) {
        outcome.error = error.kind();
        outcome.sentence = error.sentence();
    }
    outcome.finished = true;
}

Reply streamed(QList<QByteArray> chunks, int intervalMs, std::optional<qint64> announced = std::nullopt) {
    Reply reply;
    reply.chunks = std::move(chunks);
    reply.chunkIntervalMs = intervalMs;
    if (announced)
        reply.headers = {{"Content-Length", QByteArray::number(*announced)}};
    return reply;
}

// Enough to come after the test has ended: a transfer that waits for it is stuck.
constexpr int never = 600'000;

} // namespace

class BoundedDownloadTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void limitItselfPasses_data();
    void limitItselfPasses();
    void overLimitIsStoppedWhileRunning_data();
    void overLimitIsStoppedWhileRunning();
    void redirectIsTheResult();
    void refusalIsAResultToo_data();
    void refusalIsAResultToo();
    void stalledTransferTimesOut_data();
    void stalledTransferTimesOut();

private:
    std::unique_ptr<FakeDudidirService> m_service;
    std::unique_ptr<LoopbackTransport> m_network;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_file;
};

void BoundedDownloadTest::init() {
    m_service = std::make_unique<FakeDudidirService>();
    m_network = std::make_unique<LoopbackTransport>(*m_service);
    m_folder = std::make_unique<QTemporaryDir>();
    m_file = m_folder->filePath(QStringLiteral("download"));
}

void BoundedDownloadTest::cleanup() {
    m_network.reset();
    m_service.reset();
    m_folder.reset();
}

void BoundedDownloadTest::limitItselfPasses_data() {
    QTest::addColumn<Reply>("reply");
    QByteArray body(limit, 'x');
    body[0] = 'a';
    body[limit - 1] = 'z';
    QTest::newRow("announced") << FakeDudidirService::raw(200, body, "video/mp4");
    QTest::newRow("chunked") << streamed({body.left(400), body.mid(400, 400), body.mid(800)}, 10);
}

void BoundedDownloadTest::limitItselfPasses() {
    QFETCH(Reply, reply);
    m_service->on("GET", filePath, reply);
    // A file left by an earlier attempt is replaced, and gets our permissions.
    QFile stale(m_file);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray(5000, 's'));
    stale.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    stale.close();

    BoundedDownload download(limit);
    const BoundedDownload::Result result = runTask(download.download(m_network.get(), get(fileUrl), m_file));
    QCOMPARE(result.status, std::optional<int>(200));
    QCOMPARE(result.size, limit);

    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = reply.body.isEmpty() ? reply.chunks.join() : reply.body;
    QCOMPARE(file.readAll(), expected);
    QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void BoundedDownloadTest::overLimitIsStoppedWhileRunning_data() {
    QTest::addColumn<Reply>("reply");
    // The first bytes come at once, the rest never: only the announcement can end this download.
    QTest::newRow("announced length over the limit")
        << streamed({QByteArray(10, 'x'), QByteArray(limit - 9, 'x')}, never, limit + 1);
    // The body keeps coming long after the limit: a download cut only at its end would not finish in time.
    QList<QByteArray> endless{QByteArray(600, 'x'), QByteArray(401, 'x')};
    for (int i = 0; i < 2000; ++i)
        endless.append(QByteArray(10, 'x'));
    QTest::newRow("chunked, one byte over") << streamed(endless, 50);
    endless[1] = QByteArray(50'000, 'x');
    QTest::newRow("chunked, far over in one piece") << streamed(endless, 50);
}

void BoundedDownloadTest::overLimitIsStoppedWhileRunning() {
    QFETCH(Reply, reply);
    m_service->on("GET", filePath, reply);

    BoundedDownload download(limit);
    Outcome outcome;
    QCoro::Task<void> task = start(download, *m_network, m_file, outcome);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 20'000);
    QCOMPARE(outcome.error, std::optional(NetworkError::Kind::cancelled));
    // Not the sentence of a transfer someone stopped: nothing would come of trying again.
    QCOMPARE(outcome.sentence, QStringLiteral("The download was stopped: it is larger than allowed."));
    QVERIFY(!QFileInfo::exists(m_file));
    QCOMPARE(m_service->requests().size(), 1);
}

void BoundedDownloadTest::redirectIsTheResult() {
    m_service->on("GET", filePath, FakeDudidirService::redirect(302, "/files/elsewhere.mp4"));
    m_service->on("GET", "/files/elsewhere.mp4", FakeDudidirService::raw(200, "moved"));

    BoundedDownload download(limit);
    const BoundedDownload::Result result = runTask(download.download(m_network.get(), get(fileUrl), m_file));
    QCOMPARE(result.status, std::optional<int>(302));
    QCOMPARE(m_service->requests().size(), 1);
}

void BoundedDownloadTest::refusalIsAResultToo_data() {
    QTest::addColumn<int>("status");
    // Qt files these under different error families (400 and 418 as a protocol error); each is an answer.
    for (int status : {400, 401, 403, 404, 418, 422, 500, 503})
        QTest::addRow("%d", status) << status;
}

void BoundedDownloadTest::refusalIsAResultToo() {
    QFETCH(int, status);
    m_service->on("GET", filePath, FakeDudidirService::json(status, QJsonObject{{"message", "no"}}));

    BoundedDownload download(limit);
    const BoundedDownload::Result result = runTask(download.download(m_network.get(), get(fileUrl), m_file));
    QCOMPARE(result.status, std::optional<int>(status));
}

void BoundedDownloadTest::stalledTransferTimesOut_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<NetworkError::Kind>("error");
    // Only a caller's cancel() reads as a cancellation; a server that stops answering is a time-out.
    QTest::newRow("time-out") << false << NetworkError::Kind::timeout;
    QTest::newRow("cancelled") << true << NetworkError::Kind::cancelled;
}

void BoundedDownloadTest::stalledTransferTimesOut() {
    QFETCH(bool, cancel);
    QFETCH(NetworkError::Kind, error);
    Reply stalled = FakeDudidirService::raw(200, "late");
    stalled.held = true;
    m_service->on("GET", filePath, stalled);

    BoundedDownload download(limit);
    HttpRequest request = get(fileUrl);
    request.idleTimeout = std::chrono::milliseconds(cancel ? 10'000 : 200);
    if (cancel)
        QTimer::singleShot(200, &download, [&download] { download.cancel(); });
    std::optional<NetworkError::Kind> code;
    try {
        runTask(download.download(m_network.get(), request, m_file));
    } catch (const NetworkError &failure) {
        code = failure.kind();
    }
    QCOMPARE(code, std::optional(error));
    QVERIFY(!QFileInfo::exists(m_file));
}

QTEST_MAIN(BoundedDownloadTest)
#include "tst_bounded_download.moc"
