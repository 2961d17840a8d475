#include "LoopbackNetworkAccessManager.h"

#include "FakeDudidirService.h"
#include "model/DudidirEnvironment.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <utility>

LoopbackNetworkAccessManager::LoopbackNetworkAccessManager(const FakeDudidirService &service, QObject *parent)
    : QNetworkAccessManager(parent)
    , m_port(service.port())
    , m_hosts{{DudidirEnvironment::apiHost, m_port},
              {DudidirEnvironment::webHost, m_port},
              {DudidirEnvironment::downloadHost, m_port}} {}

// Stored in lower case because QUrl gives its host that way and the lookup compares exactly.
void LoopbackNetworkAccessManager::routeHost(const QString &host) {
    m_hosts.insert(host.toLower(), m_port);
}

void LoopbackNetworkAccessManager::routeHost(const QString &host, const FakeDudidirService &service) {
    m_hosts.insert(host.toLower(), service.port());
}

QNetworkReply *LoopbackNetworkAccessManager::createRequest(Operation operation,
                                                           const QNetworkRequest &request,
                                                           QIODevice *outgoingData) {
    const QUrl original = request.url();
    m_originalUrls.append(original);
    QNetworkReply *reply = nullptr;
    const auto route = m_hosts.constFind(original.host());
    if (original.scheme() != QLatin1String("https") || route == m_hosts.cend()) {
        reply = QNetworkAccessManager::createRequest(operation, request, outgoingData);
    } else {
        QUrl local = original;
        local.setScheme(QStringLiteral("http"));
        local.setHost(QStringLiteral("127.0.0.1"));
        local.setPort(*route);
        QNetworkRequest rewritten = request;
        rewritten.setUrl(local);
        if (!rewritten.hasRawHeader("Host"))
            rewritten.setRawHeader("Host", original.authority(QUrl::FullyEncoded).toUtf8());
        reply = QNetworkAccessManager::createRequest(operation, rewritten, outgoingData);
    }
    // Connected before the caller can connect: the count is down before the caller hears of the end. A reply
    // deleted unfinished counts as ended too.
    ++m_unfinished;
    // A reply that finishes and is later deleted fires both signals; the shared flag lets only the
    // first of them lower the count.
    const auto ended = [this, counted = std::make_shared<bool>(true)] {
        if (std::exchange(*counted, false))
            --m_unfinished;
    };
    connect(reply, &QNetworkReply::finished, this, ended);
    connect(reply, &QObject::destroyed, this, ended);
    return reply;
}
