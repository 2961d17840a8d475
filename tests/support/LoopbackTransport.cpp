/*
 * Gives the base transport a route to the fake service's port for each of the service's hosts and
 * hands it the test certificate. The base class's signals do the bookkeeping: a started exchange
 * records its address and raises the unfinished count, an ended one lowers it.
 */
#include "LoopbackTransport.h"

#include "FakeDudidirService.h"
#include "TestCertificate.h"
#include "model/DudidirEnvironment.h"

LoopbackTransport::LoopbackTransport(const FakeDudidirService &service, QObject *parent)
    : HttpTransport(parent)
    , m_port(service.port()) {
    for (const QString &host :
         {DudidirEnvironment::apiHost, DudidirEnvironment::webHost, DudidirEnvironment::downloadHost})
        routeHost(host, m_port);
    trustCertificates(TestCertificate::file());
    connect(this, &HttpTransport::exchangeStarted, this, [this](const QUrl &url) {
        m_originalUrls.append(url);
        ++m_unfinished;
    });
    connect(this, &HttpTransport::exchangeEnded, this, [this] { --m_unfinished; });
}

void LoopbackTransport::routeHost(const QString &host) {
    routeHost(host, m_port);
}

void LoopbackTransport::routeHost(const QString &host, const FakeDudidirService &service) {
    routeHost(host, service.port());
}

std::function<std::unique_ptr<HttpTransport>()> LoopbackTransport::maker(const FakeDudidirService &service,
                                                                         QList<QUrl> *urls) {
    // The service is captured by reference, so it must outlive the returned function.
    return [&service, urls]() -> std::unique_ptr<HttpTransport> {
        auto transport = std::make_unique<LoopbackTransport>(service);
        // This list is separate from the transport's own record, so the addresses remain readable
        // after a short-lived transport is gone.
        if (urls)
            connect(transport.get(), &HttpTransport::exchangeStarted,
                    [urls](const QUrl &url) { urls->append(url); });
        return transport;
    };
}
