/*
 * Writes HTTP/1.1 responses by hand onto the sockets of Qt's HTTP server, so that a test can
 * delay, hold, cut or chunk a reply. handleRequest() logs a request, counts it as in flight, looks
 * up its route, then drops, holds, delays or answers it. respond() writes the head and either the
 * whole body or, through writeChunks(), timed pieces; a completed reply ends in finish(), which
 * lowers the count and closes the connection unless keep-alive is on. The in-flight mark is a
 * property of the socket, so a completed reply and a disconnect can both call finish() without
 * counting twice.
 */
#include "FakeDudidirService.h"

#include "TestCertificate.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get:
        return "GET";
    case M::Put:
        return "PUT";
    case M::Delete:
        return "DELETE";
    case M::Post:
        return "POST";
    case M::Head:
        return "HEAD";
    case M::Options:
        return "OPTIONS";
    case M::Patch:
        return "PATCH";
    case M::Connect:
        return "CONNECT";
    case M::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// The method goes in capitals before the path, so "get" and "/api/slow" give "GET /api/slow".
// Registration and lookup both build their key here and so cannot disagree; the path keeps its
// case.
QByteArray routeKey(const QByteArray &method, const QString &path) {
    return method.toUpper() + ' ' + path.toUtf8();
}

// The phrase is the enumerator's own name, so 404 is sent as "NotFound", without a space. A status
// Qt has no enumerator for gets the filler "Status".
QByteArray reasonPhrase(int status) {
    const auto meta = QMetaEnum::fromType<QHttpServerResponder::StatusCode>();
    const char *key = meta.valueToKey(status);
    return key ? QByteArray(key) : QByteArray("Status");
}

bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name) {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QByteArray FakeDudidirService::Request::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeDudidirService::Request::hasHeader(const QByteArray &name) const {
    // The leading :: reaches the free function; the bare name would find this member, which takes
    // one argument.
    return ::hasHeader(headers, name);
}

QJsonObject FakeDudidirService::Request::json() const {
    return QJsonDocument::fromJson(body).object();
}

FakeDudidirService::Reply FakeDudidirService::json(int status, const QJsonValue &value) {
    Reply reply;
    reply.status = status;
    reply.headers = {{"Content-Type", "application/json"}};
    // Whatever is not an array goes through toObject(), so a plain string or number is sent as {}.
    reply.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

FakeDudidirService::Reply FakeDudidirService::raw(int status, const QByteArray &body,
                                                  const QByteArray &contentType) {
    Reply reply;
    reply.status = status;
    if (!contentType.isEmpty())
        reply.headers = {{"Content-Type", contentType}};
    reply.body = body;
    return reply;
}

FakeDudidirService::Reply FakeDudidirService::redirect(int status, const QByteArray &location) {
    Reply reply;
    reply.status = status;
    // The body stays empty, so respond() announces a Content-Length of 0.
    reply.headers = {{"Location", location}};
    return reply;
}

FakeDudidirService::Reply FakeDudidirService::dropped() {
    Reply reply;
    reply.drop = true;
    return reply;
}

FakeDudidirService::FakeDudidirService(Security security, QObject *parent)
    : QAbstractHttpServer(parent) {
    // The service speaks TLS, as the real one does, with the test certificate.
    if (security == Security::tls)
        sslSetup(QSslCertificate(TestCertificate::certificatePem()),
                 QSslKey(TestCertificate::privateKeyPem(), QSsl::Ec));
    // listen() returns the port it got, so 0 can only mean failure. It comes after sslSetup(),
    // which decides whether the listening server speaks TLS.
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qFatal("The fake ORV service could not listen on 127.0.0.1.");
}

FakeDudidirService::~FakeDudidirService() = default;

void FakeDudidirService::on(const QByteArray &method, const QString &path, Reply reply) {
    // The reply is captured by value and copied out for each request, so one registration answers
    // any number of them alike.
    on(method, path, [reply](const Request &) { return reply; });
}

void FakeDudidirService::on(const QByteArray &method, const QString &path, Handler handler) {
    m_routes.insert(routeKey(method, path), std::move(handler));
}

QList<FakeDudidirService::Request> FakeDudidirService::requests(const QByteArray &method,
                                                                const QString &path) const {
    QList<Request> found;
    for (const Request &request : m_log) {
        // Logged methods are already in capitals, so only the argument needs raising.
        if (request.method == method.toUpper() && request.path == path)
            found.append(request);
    }
    return found;
}

bool FakeDudidirService::handleRequest(const QHttpServerRequest &incoming, QTcpSocket *socket) {
    // The server reuses its request object for the next request on the socket: copy what the log keeps.
    Request request;
    request.method = methodName(incoming.method());
    request.path = incoming.url().path();
    request.query = incoming.query();
    request.headers = incoming.headers();
    request.body = incoming.body();
    // Logged before the handler runs: a handler that looks at requests() finds its own request
    // there.
    m_log.append(request);

    ++m_inFlight;
    m_peakInFlight = std::max(m_peakInFlight, m_inFlight);
    socket->setProperty("fakeServiceInFlight", true);
    // With keep-alive one socket carries several requests. The disconnect is therefore connected
    // once per socket, while the in-flight mark above is set anew for each request.
    if (!socket->property("fakeServiceWatched").toBool()) {
        socket->setProperty("fakeServiceWatched", true);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
    }

    const auto route = m_routes.constFind(routeKey(request.method, request.path));
    // The handler is called only while the service answers, so a test that counts handler calls
    // does not see the requests refused in between.
    Reply reply = !m_answering               ? dropped()
                  : route != m_routes.cend() ? (*route)(request)
                                             : json(404, QJsonObject{{"message", "No route"}});

    // The order settles replies with several of these set: drop wins over held, and held over
    // delayMs, so a released reply goes out without its delay.
    if (reply.drop) {
        // No finish() is needed here: the disconnected signal takes the request off the count.
        socket->disconnectFromHost();
    } else if (reply.held) {
        m_held.append({QPointer<QTcpSocket>(socket), std::move(reply)});
    } else if (reply.delayMs > 0) {
        QPointer<QTcpSocket> guarded(socket);
        // Read out first, because reply is moved into the lambda within the same call.
        const int delay = reply.delayMs;
        QTimer::singleShot(delay, this, [this, guarded, reply = std::move(reply)]() mutable {
            if (guarded)
                respond(guarded, std::move(reply));
        });
    } else {
        respond(socket, std::move(reply));
    }
    // True tells the base class that the request is taken, even when its reply is still to come;
    // false would lead to missingHandler().
    return true;
}

int FakeDudidirService::held() const {
    // Entries of clients that have left stay in the list until the next release, so its size would
    // count too many.
    int count = 0;
    for (const auto &[socket, reply] : m_held) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++count;
    }
    return count;
}

void FakeDudidirService::releaseHeld() {
    // The list is emptied before anything is sent: a reply held from now on lands in the new list
    // and waits for the next release.
    const auto released = std::exchange(m_held, {});
    for (const auto &[socket, reply] : released) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            respond(socket, reply);
    }
}

void FakeDudidirService::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    // Every request is handled above; this only satisfies the base class.
    socket->disconnectFromHost();
}

void FakeDudidirService::respond(QTcpSocket *socket, Reply reply) {
    // Any chunks at all make the body ignored.
    const bool streamed = !reply.chunks.isEmpty();
    // A length given by the test goes out as it is, even if it differs from the bytes sent. With
    // chunks it also switches the chunk framing off.
    const bool announced = hasHeader(reply.headers, "Content-Length");
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &[key, value] : reply.headers)
        head += key + ": " + value + "\r\n";
    if (streamed && !announced)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!streamed && !announced)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += m_keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);

    if (!streamed) {
        socket->write(reply.body);
        finish(socket);
        return;
    }
    writeChunks(socket, std::move(reply.chunks), reply.chunkIntervalMs, !announced);
}

// Writes one piece and schedules itself for the others. The list must not be empty on entry:
// respond() checks that, and the timer is set only while pieces remain.
void FakeDudidirService::writeChunks(QTcpSocket *socket, QList<QByteArray> chunks, int intervalMs,
                                     bool framed) {
    const QByteArray piece = chunks.takeFirst();
    // A framed piece is preceded by its size in hexadecimal: 26 bytes are announced as "1a".
    socket->write(framed ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece);
    if (chunks.isEmpty()) {
        if (framed)
            socket->write("0\r\n\r\n");
        finish(socket);
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    // When the client leaves between two pieces the chain simply stops; the disconnected signal
    // has already called finish().
    QTimer::singleShot(intervalMs, this,
                       [this, guarded, chunks = std::move(chunks), intervalMs, framed]() mutable {
                           if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                               writeChunks(guarded, std::move(chunks), intervalMs, framed);
                       });
}

void FakeDudidirService::finish(QTcpSocket *socket) {
    // Counted once per request, whether the reply was completed or the client went away first.
    if (socket->property("fakeServiceInFlight").toBool()) {
        // Cleared before the disconnect below, so that the finish() called by its signal finds
        // nothing left to count.
        socket->setProperty("fakeServiceInFlight", false);
        --m_inFlight;
    }
    // disconnectFromHost() still sends what is buffered, so it may directly follow the last write.
    if (!m_keepAlive && socket->state() == QAbstractSocket::ConnectedState)
        socket->disconnectFromHost();
}
