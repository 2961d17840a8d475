// Uploads a sealed take (1 GiB unless a size in MiB is given) to an HTTP sink in this process and, in the
// same run, sends the same plain bytes with `curl -F` to the same sink. Our upload restores the take, writes
// the multipart body to a file and streams it; curl streams the plain file. Prints both throughputs, how long
// our upload spent preparing and sending, and the peak memory growth during our upload. The last line is our
// throughput over curl's.

#include "DudidirAPI.h"
#include "PeakMemory.h"
#include "Take.h"
#include "Text.h"
#include "Vault.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

constexpr qint64 mebibyte = 1 << 20;

// Reads each request whole and discards it, then answers 201 with a saved id. Answers "Expect:
// 100-continue" at once, as a real server would, so that curl does not wait for a second.
class Sink : public QTcpServer {
public:
    Sink() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
        if (!listen(QHostAddress::LocalHost, 0))
            qFatal("The sink could not listen.");
    }

    qint64 received = 0;

private:
    void serve(QTcpSocket *socket) {
        auto *head = new QByteArray;
        auto *remaining = new qint64(-1);
        connect(socket, &QTcpSocket::disconnected, socket, [socket, head, remaining] {
            delete head;
            delete remaining;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head, remaining] {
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
                received += already;
            }
            while (socket->bytesAvailable() > 0) {
                const qint64 got = socket->skip(socket->bytesAvailable());
                *remaining -= got;
                received += got;
            }
            if (*remaining <= 0) {
                const QByteArray body = R"({"id":"benchmark-video"})";
                socket->write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                socket->disconnectFromHost();
            }
        });
    }
};

// Sends the service's requests to the sink, over plain HTTP on loopback.
class SinkNetwork : public QNetworkAccessManager {
public:
    explicit SinkNetwork(quint16 port)
        : m_port(port) {}

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override {
        QNetworkRequest local(request);
        QUrl url = request.url();
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(m_port);
        local.setUrl(url);
        return QNetworkAccessManager::createRequest(operation, local, outgoingData);
    }

private:
    quint16 m_port;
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

    Sink sink;
    SinkNetwork network(sink.serverPort());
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
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/api/auditions/a-1/videos").arg(sink.serverPort());
    timer.restart();
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-F"),
                QStringLiteral("takeNumber=1"), QStringLiteral("-F"), QStringLiteral("duration=60"),
                QStringLiteral("-F"), QStringLiteral("source=IN_PERSON"), QStringLiteral("-F"),
                QStringLiteral("capturedAt=2026-03-04T10:00:00Z"), QStringLiteral("-F"),
                QStringLiteral("notes="), QStringLiteral("-F"),
                QStringLiteral("video=@") + movie + QStringLiteral(";type=video/quicktime"), address});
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
    std::printf("upload (restore, body file, send): %.1f MB/s (%lld bytes received)\n",
                megabytesPerSecond(size, ours), static_cast<long long>(oursReceived));
    std::printf("upload, restore and body file only: %.1f MB/s\n", megabytesPerSecond(size, ours - sending));
    std::printf("upload, sending only: %.1f MB/s\n", megabytesPerSecond(size, sending));
    std::printf("curl -F: %.1f MB/s (%lld bytes received)\n", megabytesPerSecond(size, theirs),
                static_cast<long long>(sink.received));
    std::printf("upload peak memory growth: %.1f MB\n", double(growth) / double(mebibyte));
    std::printf("upload_vs_curl %.2f\n", double(theirs) / double(ours));
    return 0;
}
