#include "FakeDudidirService.h"
#include "HttpBodySource.h"
#include "HttpTransport.h"
#include "LoopbackTransport.h"
#include "NetworkError.h"
#include "TestCertificate.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using Reply = FakeDudidirService::Reply;
using Kind = NetworkError::Kind;
Q_DECLARE_METATYPE(NetworkError::Kind)

namespace {

const QString path = QStringLiteral("/api/items");
const QUrl address(QStringLiteral("https://api.orvanel.example/api/items"));

HttpRequest make(const QByteArray &method, const QByteArray &body = {}) {
    HttpRequest request;
    request.url = address;
    request.method = method;
    request.body = body;
    if (!body.isEmpty())
        request.headers = {{"Content-Type", "application/json"}};
    return request;
}

QString nameOf(Kind kind) {
    switch (kind) {
    case Kind::unreachable:
        return QStringLiteral("unreachable");
    case Kind::unresolved:
        return QStringLiteral("unresolved");
    case Kind::timeout:
        return QStringLiteral("timeout");
    case Kind::tls:
        return QStringLiteral("tls");
    case Kind::closed:
        return QStringLiteral("closed");
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    case Kind::other:
        break;
    }
    return QStringLiteral("other");
}

// How an exchange ended: "status <n> <body>", or the kind of transport error, followed by the sentence a
// person is shown when it is not the kind's own. With `sinceLastByte`, that timer restarts at each byte
// received.
QString outcome(HttpTransport &transport, HttpRequest request, QElapsedTimer *sinceLastByte = nullptr) {
    HttpSink sink;
    QByteArray body;
    if (sinceLastByte) {
        sinceLastByte->start();
        sink.head = [sinceLastByte](const HttpReply &) {
            sinceLastByte->restart();
            return true;
        };
        sink.data = [sinceLastByte, &body](QByteArrayView piece) {
            sinceLastByte->restart();
            body.append(piece);
            return true;
        };
    }
    try {
        HttpReply reply = runTask(transport.send(std::move(request), sink));
        if (sinceLastByte)
            reply.body = body;
        return QStringLiteral("status %1 %2").arg(reply.status).arg(QString::fromUtf8(reply.body));
    } catch (const NetworkError &error) {
        // A person reads the sentence of the failure's kind, never the library's own words.
        const QString sentence = error.sentence() == NetworkError::sentenceOf(error.kind())
                                     ? QString()
                                     : QStringLiteral(", saying: ") + error.sentence();
        return nameOf(error.kind()) + sentence;
    }
}

// A reply the service writes after it applied the request: the head and a part of the announced body, then
// the connection closes.
Reply cutShort() {
    Reply reply;
    reply.headers = {{"Content-Length", "100"}};
    reply.chunks = {"{\"id\":"};
    return reply;
}

// A body made while it goes out, as the upload's is: in pieces of at most `piece` bytes, every other one
// `lateMs` late and announced from another thread, as restoring on worker threads does. It may fail once
// `failAt` bytes have been read.
class LateSource : public HttpBodySource {
public:
    explicit LateSource(QByteArray bytes, qsizetype failAt = -1, qsizetype piece = 100'000, int lateMs = 1)
        : m_bytes(std::move(bytes))
        , m_failAt(failAt)
        , m_piece(piece)
        , m_lateMs(lateMs) {}
    ~LateSource() override {
        for (std::thread &thread : m_threads)
            thread.join();
    }

    qint64 size() const override { return m_bytes.size(); }

    std::optional<qsizetype> read(char *buffer, qsizetype capacity) override {
        if (m_at == m_failAt)
            throw std::runtime_error("The body could not be made.");
        m_late = !m_late;
        if (m_late) {
            m_threads.emplace_back([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_lateMs));
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_wake)
                    m_wake();
            });
            return std::nullopt;
        }
        qsizetype count = std::min<qsizetype>({capacity, m_bytes.size() - m_at, m_piece});
        if (m_failAt >= 0)
            count = std::min(count, m_failAt - m_at);
        std::memcpy(buffer, m_bytes.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }

    void whenReady(std::function<void()> wake) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_wake = std::move(wake);
    }

private:
    QByteArray m_bytes;
    qsizetype m_failAt;
    qsizetype m_piece;
    int m_lateMs;
    qsizetype m_at = 0;
    bool m_late = false;
    std::mutex m_mutex;
    std::function<void()> m_wake;
    std::vector<std::thread> m_threads;
};

// A listener on 127.0.0.1 that never completes another connection: its queue of connections waiting to be
// accepted holds one, and one made at once fills it, so the system drops every later opening handshake and
// the connecting side waits for an answer that never comes.
class FullListener {
public:
    FullListener() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("The full listener could not listen.");
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), length) != 0)
            qFatal("The full listener's queue could not be filled.");
    }
    ~FullListener() {
        ::close(m_filler);
        ::close(m_listener);
    }
    FullListener(const FullListener &) = delete;
    FullListener &operator=(const FullListener &) = delete;

    quint16 port() const { return m_port; }

    // Whether a connection to it is still waiting after `ms`: the system really leaves it unanswered.
    bool leavesConnectsWaiting(int ms) const {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        const bool started = ::connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 &&
                             errno == EINPROGRESS;
        pollfd watched{probe, POLLOUT, 0};
        const bool waiting = started && ::poll(&watched, 1, ms) == 0;
        ::close(probe);
        return waiting;
    }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

// A relay on 127.0.0.1 to `upstream` whose side toward the client takes the bytes sent to it slowly: a small
// receive buffer, emptied at most `piece` bytes every `paceMs`. The client's bytes then leave at that pace,
// as they do on a slow uplink, instead of vanishing into the system's buffers at once. Replies pass unpaced.
class SlowRelay {
public:
    SlowRelay(quint16 upstream, qsizetype piece, int paceMs)
        : m_upstream(upstream)
        , m_piece(piece)
        , m_paceMs(paceMs) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Set before listening, so that the accepted connection has them from its first byte. Small segments
        // keep the client's send buffer small as well: the system sizes it by the segments in flight, and
        // those of the loopback are 64 KB.
        const int small = 4096;
        const int segment = 1400;
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0 ||
            ::setsockopt(m_listener, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment) != 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("The slow relay could not listen.");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SlowRelay() {
        m_stopping = true;
        m_thread.join();
        ::close(m_listener);
    }
    SlowRelay(const SlowRelay &) = delete;
    SlowRelay &operator=(const SlowRelay &) = delete;

    quint16 port() const { return m_port; }

private:
    static sockaddr_in loopback(quint16 port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    static bool sendAll(int socket, const char *data, ssize_t count) {
        while (count > 0) {
            const ssize_t sent = ::send(socket, data, size_t(count), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            count -= sent;
        }
        return true;
    }

    void run() {
        while (!m_stopping) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(m_upstream);
            if (server >= 0 &&
                ::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
                relay(client, server);
            ::close(server);
            ::close(client);
        }
    }

    // Until either side closes.
    void relay(int client, int server) {
        using Clock = std::chrono::steady_clock;
        std::vector<char> buffer(size_t(std::max<qsizetype>(m_piece, 64 * 1024)));
        Clock::time_point nextRead = Clock::now();
        while (!m_stopping) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextRead - Clock::now());
            const bool due = wait.count() <= 0;
            pollfd sides[2] = {{server, POLLIN, 0}, {client, short(due ? POLLIN : 0), 0}};
            if (::poll(sides, 2, due ? 50 : int(wait.count()) + 1) < 0)
                return;
            if (sides[0].revents) {
                const ssize_t got = ::recv(server, buffer.data(), buffer.size(), 0);
                if (got <= 0 || !sendAll(client, buffer.data(), got))
                    return;
            }
            if (sides[1].revents) {
                const ssize_t got = ::recv(client, buffer.data(), size_t(m_piece), 0);
                if (got <= 0 || !sendAll(server, buffer.data(), got))
                    return;
                nextRead = Clock::now() + std::chrono::milliseconds(m_paceMs);
            }
        }
    }

    quint16 m_upstream;
    qsizetype m_piece;
    int m_paceMs;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

// A reply whose body of `pieces` comes `intervalMs` apart, its length announced; an empty piece is a pause.
Reply paced(const QList<QByteArray> &pieces, int intervalMs) {
    Reply reply;
    reply.headers = {{"Content-Length", QByteArray::number(pieces.join().size())}};
    reply.chunks = pieces;
    reply.chunkIntervalMs = intervalMs;
    return reply;
}

} // namespace

class HttpTransportTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_service = std::make_unique<FakeDudidirService>();
        m_transport = std::make_unique<LoopbackTransport>(*m_service);
    }
    void cleanup() {
        m_transport.reset();
        m_service.reset();
    }

    void aWriteWhoseReplyIsLostGoesOutOnce_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("keepAlive");
        for (const QByteArray method : {"POST", "PUT", "PATCH", "DELETE"}) {
            QTest::addRow("%s on a fresh connection", method.constData()) << method << false;
            QTest::addRow("%s after a kept-alive read", method.constData()) << method << true;
        }
    }

    void aWriteWhoseReplyIsLostGoesOutOnce() {
        QFETCH(QByteArray, method);
        QFETCH(bool, keepAlive);
        m_service->setKeepAlive(keepAlive);
        m_service->on("GET", path, FakeDudidirService::json(200, QJsonObject{{"ready", true}}));
        int applied = 0;
        // The service reads the whole request and applies it, then the connection closes before any reply.
        m_service->on(method, path, [&applied](const FakeDudidirService::Request &) {
            ++applied;
            return FakeDudidirService::dropped();
        });

        // A read first leaves a connection that a keeping service holds open for the write.
        QCOMPARE(outcome(*m_transport, make("GET")), QStringLiteral("status 200 {\"ready\":true}"));
        QCOMPARE(outcome(*m_transport, make(method, R"({"at":"2026-03-04T10:00:00Z"})")),
                 QStringLiteral("closed"));
        // Whatever happens next on the event loop, nothing goes out again.
        QTest::qWait(200);
        QCOMPARE(applied, 1);
        QCOMPARE(m_service->requests(method, path).size(), 1);
        QCOMPARE(m_service->requests(method, path).first().json(),
                 QJsonObject({{"at", "2026-03-04T10:00:00Z"}}));
        QVERIFY(m_transport->isIdle());
    }

    void failuresEndInOneTransportError_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("received");
        QTest::newRow("connection refused, read") << "refused" << QByteArray("GET") << "unreachable" << 0;
        QTest::newRow("connection refused, write") << "refused" << QByteArray("POST") << "unreachable" << 0;
        QTest::newRow("reset mid-body, read") << "cut" << QByteArray("GET") << "closed" << 1;
        QTest::newRow("reset mid-body, write") << "cut" << QByteArray("POST") << "closed" << 1;
        QTest::newRow("untrusted certificate, read") << "tls" << QByteArray("GET") << "tls" << 0;
        QTest::newRow("untrusted certificate, write") << "tls" << QByteArray("POST") << "tls" << 0;
        QTest::newRow("trusted certificate of other hosts, read")
            << "host" << QByteArray("GET") << "tls" << 0;
        QTest::newRow("trusted certificate of other hosts, write")
            << "host" << QByteArray("POST") << "tls" << 0;
        QTest::newRow("plain http is never spoken") << "http" << QByteArray("POST") << "other" << 0;
        QTest::newRow("a name that cannot be looked up")
            << "unresolved" << QByteArray("GET") << "unresolved" << 0;
    }

    void failuresEndInOneTransportError() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, method);
        QFETCH(QString, expected);
        QFETCH(int, received);
        m_service->on(method, path, cutShort());

        HttpTransport transport;
        HttpRequest request = make(method, method == "POST" ? QByteArray("{}") : QByteArray());
        if (fault == QLatin1String("refused")) {
            // A port that was just free: nothing listens there.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            const quint16 port = closed.serverPort();
            closed.close();
            transport.routeHost(address.host(), port);
            transport.trustCertificates(TestCertificate::file());
        } else if (fault == QLatin1String("tls")) {
            // The right server, but its certificate is not one the system trusts.
            transport.routeHost(address.host(), m_service->port());
        } else if (fault == QLatin1String("host")) {
            // A certificate the transport trusts, valid for other host names but not for this one.
            request.url.setHost(QStringLiteral("api.elsewhere.example"));
            transport.routeHost(request.url.host(), m_service->port());
            transport.trustCertificates(TestCertificate::file());
        } else if (fault == QLatin1String("unresolved")) {
            // No route: the system's resolver is asked, and a name under .invalid is never found. Its answer
            // comes before these limits even where its servers do not answer at all.
            request.url.setHost(QStringLiteral("api.orvanel.invalid"));
            request.connectTimeout = request.idleTimeout = std::chrono::minutes(2);
        } else {
            transport.routeHost(address.host(), m_service->port());
            transport.trustCertificates(TestCertificate::file());
        }
        if (fault == QLatin1String("http")) {
            QUrl plain = address;
            plain.setScheme(QStringLiteral("http"));
            plain.setPort(m_service->port());
            request.url = plain;
        }

        QCOMPARE(outcome(transport, request), expected);
        QTest::qWait(100);
        QCOMPARE(m_service->requests().size(), received);
        QCOMPARE(transport.inFlight(), 0);
    }

    // What a person reads for each failure: never the library's own text, which stays in what() for a
    // developer; a sentence given for one failure stands in place of its kind's.
    void failuresReadAsSentences_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("sentence");
        const QString checkConnection = QStringLiteral(" Check the network connection and try again.");
        QTest::newRow("unreachable")
            << Kind::unreachable << "Failed to connect to api.orvanel.example port 443: Connection refused"
            << ""
            << "There is no connection to ORV." + checkConnection;
        QTest::newRow("unresolved") << Kind::unresolved << "Could not resolve host: api.orvanel.example"
                                    << ""
                                    << "The ORV server could not be found." + checkConnection;
        QTest::newRow("timeout") << Kind::timeout
                                 << "Operation timed out after 25000 milliseconds with 0 bytes received"
                                 << ""
                                 << "ORV did not reply in time." + checkConnection;
        QTest::newRow("tls") << Kind::tls << "SSL certificate problem: self-signed certificate"
                             << ""
                             << "The secure connection to ORV could not be checked. Make sure the date and "
                                "time of this computer are right, or try another network.";
        QTest::newRow("closed") << Kind::closed << "Empty reply from server"
                                << ""
                                << "The connection closed before ORV replied. Try again.";
        QTest::newRow("cancelled") << Kind::cancelled << "The transfer was stopped."
                                   << ""
                                   << "The transfer to ORV was stopped before it finished. Try again.";
        QTest::newRow("other") << Kind::other << "Unsupported protocol"
                               << ""
                               << "The connection to ORV failed. Try again.";
        QTest::newRow("a sentence of its own") << Kind::cancelled << "The download passed its limit."
                                               << "The download was stopped: it is larger than allowed."
                                               << "The download was stopped: it is larger than allowed.";
    }

    void failuresReadAsSentences() {
        QFETCH(Kind, kind);
        QFETCH(QString, detail);
        QFETCH(QString, own);
        QFETCH(QString, sentence);
        const NetworkError error(kind, detail, own);
        QCOMPARE(error.sentence(), sentence);
        QCOMPARE(QString::fromUtf8(error.what()), detail);
        QCOMPARE(error.kind(), kind);
    }

    // Bytes going out count as activity, however the body is made: one made slowly (three bytes every 100 ms,
    // three times the idle limit in all), and bodies that a slow reader takes at about 500 KB/s, so that the
    // library's 2 MB pieces take two idle limits each to leave.
    void bodiesGoOutWhole_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("made");
        QTest::addColumn<int>("paceMs");
        QTest::addColumn<bool>("slowReader");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("POST from memory")
            << QByteArray("POST") << false << 0 << false << QByteArray(R"({"a":1})");
        QTest::newRow("PUT from memory")
            << QByteArray("PUT") << false << 0 << false << QByteArray(R"({"b":2})");
        QTest::newRow("POST with no body") << QByteArray("POST") << false << 0 << false << QByteArray();
        QByteArray pattern(3'000'000, Qt::Uninitialized);
        for (qsizetype i = 0; i < pattern.size(); ++i)
            pattern[i] = char((i * 7 + i / 251) & 0xff);
        QTest::newRow("POST made while it goes out") << QByteArray("POST") << true << 0 << false << pattern;
        QTest::newRow("POST made slowly, for longer than the idle limit")
            << QByteArray("POST") << true << 100 << false << pattern.left(90);
        QTest::newRow("POST made while it goes out, to a slow reader")
            << QByteArray("POST") << true << 0 << true << pattern.left(2'100'000);
        QTest::newRow("POST from memory, to a slow reader")
            << QByteArray("POST") << false << 0 << true << pattern.left(2'000'000);
    }

    void bodiesGoOutWhole() {
        QFETCH(QByteArray, method);
        QFETCH(bool, made);
        QFETCH(int, paceMs);
        QFETCH(bool, slowReader);
        QFETCH(QByteArray, body);
        m_service->on(method, path, FakeDudidirService::json(201, QJsonObject{{"id", "i-1"}}));
        HttpRequest request = make(method);
        request.headers = {{"Content-Type", "application/octet-stream"}, {"Accept", QByteArray()}};
        if (paceMs > 0) {
            request.bodySource = std::make_shared<LateSource>(body, -1, 3, paceMs);
            request.idleTimeout = std::chrono::milliseconds(10 * paceMs);
        } else if (made) {
            // As much as the library asks for at a time.
            request.bodySource = std::make_shared<LateSource>(body, -1, body.size());
        } else {
            request.body = body;
        }
        std::optional<SlowRelay> relay;
        if (slowReader) {
            relay.emplace(m_service->port(), 8 * 1024, 16);
            m_transport->routeHost(address.host(), relay->port());
            request.idleTimeout = std::chrono::milliseconds(2'000);
        }

        QCOMPARE(outcome(*m_transport, request), QStringLiteral("status 201 {\"id\":\"i-1\"}"));
        const QList<FakeDudidirService::Request> sent = m_service->requests(method, path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        QCOMPARE(sent.first().header("content-length"), QByteArray::number(body.size()));
        QCOMPARE(sent.first().header("content-type"), QByteArray("application/octet-stream"));
        // Nothing of the transport's own: no Accept, no waiting for leave to send.
        QVERIFY(!sent.first().hasHeader("accept"));
        QVERIFY(!sent.first().hasHeader("expect"));
        QVERIFY(!sent.first().hasHeader("cookie"));
    }

    void aFailingBodyIsNeverWhole_data() {
        QTest::addColumn<qsizetype>("failAt");
        QTest::newRow("at once") << qsizetype(0);
        QTest::newRow("halfway") << qsizetype(1'500'000);
    }

    void aFailingBodyIsNeverWhole() {
        QFETCH(qsizetype, failAt);
        m_service->on("POST", path, FakeDudidirService::json(201, QJsonObject{{"id", "i-1"}}));
        HttpRequest request = make("POST");
        request.bodySource = std::make_shared<LateSource>(QByteArray(3'000'000, 'x'), failAt);
        // The caller gets the source's own failure, not a transport error in its place.
        QString failure;
        try {
            runTask(m_transport->send(request));
        } catch (const NetworkError &) {
            failure = QStringLiteral("a transport error");
        } catch (const std::runtime_error &error) {
            failure = QString::fromUtf8(error.what());
        }
        QCOMPARE(failure, QStringLiteral("The body could not be made."));
        QCOMPARE(m_transport->inFlight(), 0);
        // The service saw a body end short of its length: no request.
        QTest::qWait(100);
        QCOMPARE(m_service->requests().size(), 0);
    }

    // A connection that is never made ends at the connect limit, long before the idle or the whole-exchange
    // limit would end it.
    void aConnectionNeverMadeEndsAtItsLimit() {
        using namespace std::chrono_literals;
        FullListener listener;
        QVERIFY(listener.leavesConnectsWaiting(300));
        HttpTransport transport;
        transport.routeHost(address.host(), listener.port());
        transport.trustCertificates(TestCertificate::file());
        HttpRequest request = make("GET");
        request.connectTimeout = 300ms;
        request.idleTimeout = 20s;
        request.totalTimeout = 20s;

        // The one bound on time here: the idle limit, which must never be what ends a silent connect.
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(outcome(transport, request), QStringLiteral("timeout"));
        QVERIFY2(waited.elapsed() < 10'000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(transport.inFlight(), 0);
    }

    // The idle limit counts from the last byte in either direction: a body that keeps coming completes
    // however long it takes, one that stops ends within the limit. Here the pause is five times the limit,
    // so that a limit that came late or never would see the body complete. A stall ends within a second of
    // its limit after the last byte: with a limit of 2 s, a check that waited a whole limit again after its
    // first look would end it close to two limits after a head that came at once.
    void theIdleLimitCountsFromTheLastByte_data() {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("expected");
        const QByteArray body = "0123456789abcdefghij";
        QList<QByteArray> steady;
        for (const char c : body)
            steady.append(QByteArray(1, c));
        QTest::newRow("a byte every quarter of the limit, four times the limit in all")
            << 400 << steady << QStringLiteral("status 200 ") + QString::fromLatin1(body);
        QList<QByteArray> stalled{body.left(5)};
        stalled.append(QList<QByteArray>(20, QByteArray()));
        stalled.append(body.mid(5));
        QTest::newRow("a pause of five times the limit") << 400 << stalled << QStringLiteral("timeout");
        QList<QByteArray> late(20, QByteArray());
        late.append(body);
        QTest::newRow("a head, then a pause of five times the limit")
            << 400 << late << QStringLiteral("timeout");
        QTest::newRow("a head, then a pause of five times a limit of 2 s")
            << 2000 << late << QStringLiteral("timeout");
    }

    void theIdleLimitCountsFromTheLastByte() {
        using namespace std::chrono_literals;
        QFETCH(int, limitMs);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, expected);
        m_service->on("GET", path, paced(pieces, limitMs / 4));
        HttpRequest request = make("GET");
        request.idleTimeout = std::chrono::milliseconds(limitMs);
        request.totalTimeout = 60s;
        QElapsedTimer sinceLastByte;
        QCOMPARE(outcome(*m_transport, request, &sinceLastByte), expected);
        if (expected == QLatin1String("timeout"))
            QVERIFY2(sinceLastByte.elapsed() < limitMs + 1000,
                     qPrintable(QString::number(sinceLastByte.elapsed())));
    }

    void redirectsAreReturnedNotFollowed() {
        m_service->on("GET", path,
                      FakeDudidirService::redirect(302, "https://api.orvanel.example/api/other"));
        QCOMPARE(outcome(*m_transport, make("GET")), QStringLiteral("status 302 "));
        QCOMPARE(m_service->requests().size(), 1);
    }

    void cancellingEndsTheExchangeAfterTheCall_data() {
        QTest::addColumn<bool>("all");
        QTest::newRow("one") << false;
        QTest::newRow("reset") << true;
    }

    void cancellingEndsTheExchangeAfterTheCall() {
        QFETCH(bool, all);
        Reply held = FakeDudidirService::json(200, QJsonObject{});
        held.held = true;
        m_service->on("POST", path, held);

        HttpTransport::Id id = 0;
        std::optional<QString> result;
        // The lambda is kept in a variable: its coroutine reads the captures through the lambda object, which
        // a temporary would leave dangling once the call returns.
        auto run = [&]() -> QCoro::Task<void> {
            try {
                QCoro::Task<HttpReply> sending = m_transport->send(make("POST", "{}"), {}, &id);
                co_await sending;
                result = QStringLiteral("reply");
            } catch (const NetworkError &error) {
                result = error.cancelled() ? QStringLiteral("cancelled") : QStringLiteral("failed");
            }
        };
        auto running = run();
        QTRY_COMPARE(m_service->held(), 1);
        QVERIFY(id != 0);
        if (all)
            m_transport->reset();
        else
            m_transport->cancel(id);
        // The waiting caller resumes from the event loop, never inside the cancelling call.
        QVERIFY(!result);
        QTRY_COMPARE(result, std::optional<QString>(QStringLiteral("cancelled")));
        QCOMPARE(m_transport->inFlight(), 0);
        m_service->releaseHeld();
        QCOMPARE(m_service->requests().size(), 1);
    }

    void aStoppedBodyEndsAsCancelled() {
        m_service->on("GET", path, FakeDudidirService::raw(200, QByteArray(100'000, 'y')));
        HttpSink sink;
        qint64 taken = 0;
        sink.data = [&taken](QByteArrayView piece) {
            taken += piece.size();
            return taken < 10;
        };
        try {
            runTask(m_transport->send(make("GET"), sink));
            QFAIL("A refused body must stop the exchange.");
        } catch (const NetworkError &error) {
            QVERIFY(error.cancelled());
        }
        QVERIFY(taken > 0 && taken < 100'000);
    }

private:
    std::unique_ptr<FakeDudidirService> m_service;
    std::unique_ptr<LoopbackTransport> m_transport;
};

QTEST_MAIN(HttpTransportTest)
#include "tst_http_transport.moc"
