#pragma once

#include <QNetworkAccessManager>
#include <QSet>
#include <QUrl>

class FakeDudidirService;

// The network of a test: requests for the ORV service's hosts (and any host a test adds) go to the fake
// service on 127.0.0.1 instead, so the code under test keeps its real https addresses. The original address
// of every request is recorded, and the request still names its original host in its Host header.
class LoopbackNetworkAccessManager : public QNetworkAccessManager {
    Q_OBJECT

public:
    explicit LoopbackNetworkAccessManager(const FakeDudidirService &service, QObject *parent = nullptr);

    // Sends requests for one more host to the fake service as well.
    void routeHost(const QString &host);
    // Every address requested through this manager, before rewriting, oldest first.
    QList<QUrl> originalUrls() const { return m_originalUrls; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private:
    quint16 m_port;
    QSet<QString> m_hosts;
    QList<QUrl> m_originalUrls;
};
