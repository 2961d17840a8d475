#pragma once

#include "HttpTransport.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class FakeDudidirService;

// The transport of a test: connections for the ORV service's hosts (and any host a test adds) are made to the
// fake service on 127.0.0.1 instead, over TLS with the test certificate, so the code under test keeps its
// real https addresses. The address of every request is recorded.
class LoopbackTransport : public HttpTransport {
    Q_OBJECT

public:
    explicit LoopbackTransport(const FakeDudidirService &service, QObject *parent = nullptr);

    using HttpTransport::routeHost;
    // Sends requests for one more host to the fake service as well, or to another fake service.
    void routeHost(const QString &host);
    void routeHost(const QString &host, const FakeDudidirService &service);
    // Makes a fresh loopback transport to `service` at each call, for a client that uses one per exchange;
    // each records the addresses it is asked for into `urls` when given (which must outlive them).
    static std::function<std::unique_ptr<HttpTransport>()> maker(const FakeDudidirService &service,
                                                                 QList<QUrl> *urls = nullptr);

    // Every address requested through this transport, oldest first.
    QList<QUrl> originalUrls() const { return m_originalUrls; }
    // True when every exchange has ended and its caller has taken the outcome: whatever a reply led to has
    // been asked for, a positive end to wait for before checking that some request was never made.
    bool isIdle() const { return m_unfinished == 0; }

private:
    quint16 m_port;
    QList<QUrl> m_originalUrls;
    int m_unfinished = 0;
};
