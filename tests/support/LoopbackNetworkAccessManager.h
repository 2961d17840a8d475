#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QUrl>

class FakeDudidirService;

// The network of a test: requests for the ORV service's hosts (and any host a test adds) go to the fake
// service on 127.0.0.1 instead, so the code under test keeps its real https addresses. The original address
// of every request is recorded, and the request still names its original host in its Host header.
class LoopbackNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT

public:
    explicit LoopbackNetworkAccessManager(const FakeDudidirService &service, QObject *parent = nullptr);

    // Sends requests for one more host to the fake service as well, or to another fake service: a host of its
    // own keeps its connections apart from the service's.
    void routeHost(const QString &host);
    void routeHost(const QString &host, const FakeDudidirService &service);
    // Every address requested through this manager, before rewriting, oldest first.
    QList<QUrl> originalUrls() const { return m_originalUrls; }
    // True when every reply this manager made has finished. The code under test reacts to a reply as it
    // finishes, so once the manager is idle, whatever a reply led to has been asked for: a positive end to
    // wait for before checking that some request was never made.
    bool isIdle() const { return m_unfinished == 0; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    quint16 m_port;
    QHash<QString, quint16> m_hosts; // host -> port of its fake service
    QList<QUrl> m_originalUrls;
    int m_unfinished = 0;
};
