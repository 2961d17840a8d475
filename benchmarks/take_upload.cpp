// Uploads a sealed take (1 GiB unless a size in MiB is given) to an HTTPS sink on its own thread of this
// process and, in the same run, sends the same plain bytes with `curl -F` to the same sink. Our upload
// restores the take chunk by chunk while it sends it; curl streams the plain file. Prints both throughputs,
// how long our upload spent before its request went out and sending, and the peak memory growth during our
// upload. The last line is our throughput over curl's.

#include "DudidirAPI.h"
#include "DudidirEnvironment.h"
#include "HttpTransport.h"
#include "PeakMemory.h"
#include "Take.h"
#include "TestCertificate.h"
#include "Text.h"
#include "Vault.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

constexpr qint64 mebibyte = 1 << 20;

// Reads each request whole and discards it, then answers 201 with a saved id. Answers "Expect:
// 100-continue" at once, as a real server would, so that curl does not wait for a second. Speaks TLS with the
// test certificate, as the service does.
class Sink : public QSslServer {
public:
    explicit Sink(std::atomic<qint64> &received)
        : m_received(received) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(TestCertificate::certificatePem()));
        configuration.setPrivateKey(QSslKey(TestCertificate::privateKeyPem(), QSsl::Ec));
        setSslConfiguration(configuration);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
        if (!listen(QHostAddress::LocalHost, 0))
            qFatal("The sink could not listen.");
    }

private:
    void serve(QTcpSocket *socket) {
        auto *head = new QByteArray;
        auto *remaining = new qint64(-1);
        connect(socket, &QTcpSocket::disconnected, socket, [socket, head, remaining] {
            delete head;
            delete remaining;
            socket->deleteLater();
        });
        const auto take = [this, socket, head, remaining] {
            if (*remaining < 0) {
                head->append(socket->read(64 * 1024));
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                *remaining = 0;
                for (const QByteArray &line : head->left(end).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        *remaining = line.mid(15).trimmed().toLongLong();
                    if (line.toLower().startsWith("expect: 100-continue"))
                        socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                }
                const qint64 already = head->size() - (end + 4);
                *remaining -= already;
                m_received += already;
            }
            while (socket->bytesAvailable() > 0) {
                const qint64 got = socket->skip(socket->bytesAvailable());
                *remaining -= got;
                m_received += got;
            }
            if (*remaining <= 0) {
                const QByteArray body = R"({"id":"benchmark-video"})";
                socket->write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::readyRead, socket, take);
        take();
    }

    std::atomic<qint64> &m_received;
};

// The sink on a thread of its own, so that its decryption does not share a core with the upload.
class SinkThread : public QThread {
public:
    SinkThread() {
        start();
        m_ready.acquire();
    }
    ~SinkThread() override {
        quit();
        wait();
    }

    quint16 port() const { return m_port; }
    std::atomic<qint64> received = 0;

protected:
    void run() override {
        Sink sink(received);
        m_port = sink.serverPort();
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    quint16 m_port = 0;
};

void writeMovie(const QString &path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("The movie could not be written.");
    QByteArray block(mebibyte, Qt::Uninitialized);
    for (qint64 i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + i / 977) & 0xff);
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), bytes - written));
}

double megabytesPerSecond(qint64 bytes, qint64 nanoseconds) {
    return double(bytes) / double(mebibyte) / (double(nanoseconds) / 1e9);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const qint64 size = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024) * mebibyte;

    QTemporaryDir folder;
    const QString movie = folder.path() + QStringLiteral("/take.mov");
    writeMovie(movie, size);
    const Vault vault(QStringLiteral("owner-benchmark"), folder.path() + QStringLiteral("/vault"),
                      QByteArray(32, 'k'));
    Take take(Text::newUuid(), QStringLiteral("p-1"), QStringLiteral("a-1"), QStringLiteral("Talent"),
              QStringLiteral("Lead"), 1, 60, QStringLiteral("take.mov"), QString());
    take.encryptedName = take.id;
    vault.encryptMedia(movie, take.id);
    // The fixture's own write-back is no part of either upload.
    ::sync();

    SinkThread sink;
    HttpTransport network;
    network.routeHost(DudidirEnvironment::apiHost, sink.port());
    network.trustCertificates(TestCertificate::file());
    DudidirAPI api(&network);

    // Our upload, from the sealed take to the service's reply.
    QElapsedTimer sendTimer;
    const qint64 residentBefore = PeakMemory::reset();
    QElapsedTimer timer;
    timer.start();
    QString saved;
    std::exception_ptr failure;
    {
        QEventLoop loop;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            try {
                QCoro::Task<QString> uploading = api.upload(take, vault, [&] { sendTimer.start(); });
                saved = co_await uploading;
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
            loop.quit();
        };
        QCoro::Task<void> running = run();
        if (!done)
            loop.exec();
    }
    const qint64 ours = timer.nsecsElapsed();
    const qint64 sending = sendTimer.nsecsElapsed();
    const qint64 growth = PeakMemory::peak() - residentBefore;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "upload failed: %s\n", error.what());
            return 1;
        }
    }
    const qint64 oursReceived = sink.received;

    // curl sends the plain movie with the same form fields.
    sink.received = 0;
    QProcess curl;
    const QString address = DudidirEnvironment::apiBase + QStringLiteral("/auditions/a-1/videos");
    const QString route = DudidirEnvironment::apiHost + QStringLiteral(":443:127.0.0.1:%1").arg(sink.port());
    timer.restart();
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"),
                QStringLiteral("-o"),
                QStringLiteral("/dev/null"),
                QStringLiteral("--cacert"),
                TestCertificate::file(),
                QStringLiteral("--connect-to"),
                route,
                QStringLiteral("-F"),
                QStringLiteral("takeNumber=1"),
                QStringLiteral("-F"),
                QStringLiteral("duration=60"),
                QStringLiteral("-F"),
                QStringLiteral("source=IN_PERSON"),
                QStringLiteral("-F"),
                QStringLiteral("capturedAt=2026-03-04T10:00:00Z"),
                QStringLiteral("-F"),
                QStringLiteral("notes="),
                QStringLiteral("-F"),
                QStringLiteral("video=@") + movie + QStringLiteral(";type=video/quicktime"),
                address});
    {
        QEventLoop loop;
        QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&curl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        if (curl.state() != QProcess::NotRunning)
            loop.exec();
    }
    const qint64 theirs = timer.nsecsElapsed();
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed\n");
        return 1;
    }

    std::printf("take: %lld MiB, saved as %s\n", static_cast<long long>(size / mebibyte), qPrintable(saved));
    std::printf("upload (restored while sent): %.1f MB/s (%lld bytes received)\n",
                megabytesPerSecond(size, ours), static_cast<long long>(oursReceived));
    std::printf("upload, before the request: %.1f ms\n", double(ours - sending) / 1e6);
    std::printf("upload, sending only: %.1f MB/s\n", megabytesPerSecond(size, sending));
    std::printf("curl -F: %.1f MB/s (%lld bytes received)\n", megabytesPerSecond(size, theirs),
                static_cast<long long>(sink.received.load()));
    std::printf("upload peak memory growth: %.1f MB\n", double(growth) / double(mebibyte));
    std::printf("upload_vs_curl %.2f\n", double(theirs) / double(ours));
    return 0;
}
