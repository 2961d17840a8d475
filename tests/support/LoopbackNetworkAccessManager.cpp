#include "LoopbackNetworkAccessManager.h"

#include "FakeDudidirService.h"
#include "model/DudidirEnvironment.h"

#include <QNetworkRequest>

LoopbackNetworkAccessManager::LoopbackNetworkAccessManager(const FakeDudidirService &service, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_port(service.port())
    , m_hosts{DudidirEnvironment::apiHost, DudidirEnvironment::webHost, DudidirEnvironment::downloadHost} {}

void LoopbackNetworkAccessManager::routeHost(const QString &host) {
    m_hosts.insert(host.toLower());
}

QNetworkReply *LoopbackNetworkAccessManager::createRequest(Operation operation,
                                                           const QNetworkRequest &request,
                                                           QIODevice *outgoingData) {
    const QUrl original = request.url();
    m_originalUrls.append(original);
    if (original.scheme() != QLatin1String("https") || !m_hosts.contains(original.host()))
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);

    QUrl local = original;
    local.setScheme(QStringLiteral("http"));
    local.setHost(QStringLiteral("127.0.0.1"));
    local.setPort(m_port);
    QNetworkRequest rewritten = request;
    rewritten.setUrl(local);
    if (!rewritten.hasRawHeader("Host"))
        rewritten.setRawHeader("Host", original.authority(QUrl::FullyEncoded).toUtf8());
    return QNetworkAccessManager::createRequest(operation, rewritten, outgoingData);
}
