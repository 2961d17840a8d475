#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

// A stand-in for the ORV service, for tests only. It listens on 127.0.0.1 with a port of the system's choice,
// speaks TLS with the test certificate, answers the routes a test registers and logs every request it
// receives.
//
//     FakeDudidirService service;
//     LoopbackTransport network(service);                 // https://api.orvanel.example/... -> this service
//     service.on("GET", "/api/auth/me", FakeDudidirService::json(200, QJsonObject{{"id", "u1"}}));
//     service.on("POST", "/api/auth/refresh", [](const FakeDudidirService::Request &request) {
//         return FakeDudidirService::json(200, QJsonObject{{"token", "t"}, {"refreshToken", "r"}});
//     });
//     auto slow = FakeDudidirService::json(200, QJsonObject{});
//     slow.delayMs = 5000;                                   // answer late (time-outs, resets)
//     service.on("GET", "/api/slow", slow);
//     ... run the code under test with &network ...
//     QCOMPARE(service.requests("POST", "/api/auth/refresh").size(), 1);
//     QCOMPARE(service.requests().first().header("authorization"), "Bearer t");
//
// Routes match the method and the path exactly (the query is not part of the match). A request without a
// route is logged and answered 404 {"message": "No route"}. Every reply closes its connection unless
// setKeepAlive(true) was called.
class FakeDudidirService : public QAbstractHttpServer {
    Q_OBJECT

public:
    // One request as it arrived.
    struct Request {
        QByteArray method; // "GET", "POST", ...
        QString path;      // decoded path, e.g. "/api/auditions/A1"
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers; // as sent
        QByteArray body;

        // The value of a header, the name compared without case; empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        // The body parsed as a JSON object (empty when it is not one).
        QJsonObject json() const;
    };

    // What the service answers. `body` is sent whole with a Content-Length. With `chunks`, the pieces are
    // written `chunkIntervalMs` apart instead: in chunked transfer encoding, or as they are when `headers`
    // announce a Content-Length. `delayMs` holds back the whole reply, status line included. A `held` reply
    // is sent only when the test calls releaseHeld(), however long that takes: the way to keep a request
    // waiting while something else happens, without betting on how fast the machine is.
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QList<QByteArray> chunks;
        int chunkIntervalMs = 0;
        int delayMs = 0;
        bool held = false;
        // Closes the connection without a word once the request has arrived, as a service that went away in
        // the middle of the exchange. Everything else of the reply is ignored.
        bool drop = false;
    };

    using Handler = std::function<Reply(const Request &)>;

    static Reply json(int status, const QJsonValue &value);
    static Reply raw(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    static Reply redirect(int status, const QByteArray &location);
    static Reply dropped();

    enum class Security { tls, plainHttp };

    // Plain HTTP only for a visitor that is not the application's transport (the sign-in browser window).
    explicit FakeDudidirService(Security security = Security::tls, QObject *parent = nullptr);
    ~FakeDudidirService() override;

    quint16 port() const { return m_port; }

    // Keeps connections open for further requests instead of closing each after its reply.
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    // While not answering, the service is out of reach: every request is logged and its connection closed
    // without a word, whatever its route says.
    void setAnswering(bool answering) { m_answering = answering; }

    // Registers (or replaces) the answer for a method and an exact path.
    void on(const QByteArray &method, const QString &path, Reply reply);
    void on(const QByteArray &method, const QString &path, Handler handler);

    // The log, oldest first; optionally only the requests of one method and path.
    QList<Request> requests() const { return m_log; }
    QList<Request> requests(const QByteArray &method, const QString &path) const;
    void clearLog() { m_log.clear(); }

    // Requests received whose reply is not completely written yet, and the most there have been at once.
    int inFlight() const { return m_inFlight; }
    int peakInFlight() const { return m_peakInFlight; }

    // Replies held back (Reply::held) whose client is still connected; releaseHeld() sends them, in the order
    // their requests arrived.
    int held() const;
    void releaseHeld();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void respond(QTcpSocket *socket, Reply reply);
    void writeChunks(QTcpSocket *socket, QList<QByteArray> chunks, int intervalMs, bool framed);
    void finish(QTcpSocket *socket);

    quint16 m_port = 0;
    QHash<QByteArray, Handler> m_routes;
    QList<QPair<QPointer<QTcpSocket>, Reply>> m_held;
    QList<Request> m_log;
    int m_inFlight = 0;
    int m_peakInFlight = 0;
    bool m_keepAlive = false;
    bool m_answering = true;
};
