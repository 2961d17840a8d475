#pragma once

#include "HttpReply.h"
#include "HttpRequest.h"
#include "HttpSink.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

// The one way this application speaks HTTP: libcurl's multi interface, driven from Qt's event loop (socket
// notifiers and one timer), on the main thread.
//
// Every request goes out exactly once. A write (any method but GET and HEAD) gets a connection of its own
// that is closed after its reply, so that nothing can send it again when a connection dies: libcurl repeats a
// request by itself only on a reused connection that closed before any reply byte. A connection that closes
// before the reply is a NetworkError like any other; repeating is the caller's decision.
//
// Only https is spoken, with the system's trust store and the certificate and host name always checked.
class HttpTransport : public QObject {
    Q_OBJECT

public:
    // Names one exchange in flight; 0 names none.
    using Id = quint64;

    explicit HttpTransport(QObject *parent = nullptr);
    ~HttpTransport() override;

    // Sends the request and waits for the whole reply: any status, redirects included. `id`, when given, is
    // set to the exchange's name before the first wait. Throws NetworkError when no complete reply came, and
    // what the body source threw when it failed.
    QCoro::Task<HttpReply> send(HttpRequest request, HttpSink sink = {}, Id *id = nullptr);

    // Ends one exchange, or every exchange in flight, with NetworkError::Kind::cancelled. The waiting
    // callers resume later, from the event loop, never inside this call.
    // Not to be called from inside a sink's callbacks.
    void cancel(Id id);
    void cancelAll();
    // Cancels everything and closes every kept connection: what follows starts on new connections.
    void reset();

    int inFlight() const { return int(m_exchanges.size()); }

    // One exchange's state, shared by the transport and its waiting caller.
    struct Exchange;

    // For tests: connections for `host` are made to 127.0.0.1:`port` instead. The request itself is
    // unchanged: the same address, host name and certificate checks.
    void routeHost(const QString &host, quint16 port);
    // For tests: certificates in this PEM file are trusted as well as the system's.
    void trustCertificates(const QString &pemFile);

signals:
    // An exchange went out; one ended and its caller has taken the outcome.
    void exchangeStarted(const QUrl &url);
    void exchangeEnded();

private:
    friend struct HttpTransportCallbacks;
    struct Watch;

    // The multi handle, made on first use.
    void *multi();
    void makeMulti();
    void dropMulti();
    void watch(int socket, int what, Id exchange);
    void act(int socket, int flags);
    void collect();
    void finish(const std::shared_ptr<Exchange> &exchange, int code);
    void end(const std::shared_ptr<Exchange> &exchange);
    // Goes on with a body whose source has bytes again.
    void resume(const std::shared_ptr<Exchange> &exchange);
    void start(const std::shared_ptr<Exchange> &exchange);

    void *m_multi = nullptr;
    QTimer m_timer;
    QHash<int, std::shared_ptr<Watch>> m_watches;
    QHash<Id, std::shared_ptr<Exchange>> m_exchanges;
    Id m_lastId = 0;
    QHash<QString, quint16> m_routes;
    QString m_trusted;
};
