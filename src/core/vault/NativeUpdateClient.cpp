#include "NativeUpdateClient.h"

#include "DudidirError.h"
#include "JsonRequest.h"
#include "NetworkError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTimer>

#include <memory>

namespace {

struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// What happened while the reply was arriving.
struct Progress {
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
    bool stopped = false; // we ended the transfer ourselves
};

DudidirError tooLarge() {
    return DudidirError::invalid(QStringLiteral("The update response is too large."));
}

bool isHttpOk(QNetworkReply *reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
}

bool declaresTooMuch(QNetworkReply *reply) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() && length.toLongLong() > NativeRelease::maximumBytes;
}

void stop(QNetworkReply *reply, Progress &progress) {
    progress.stopped = true;
    reply->abort();
}

// Moves what has arrived into the body, one byte past the limit at most; stops the transfer once the limit
// is passed so that an endless or oversized body is never held.
void take(QNetworkReply *reply, Progress &progress) {
    if (progress.stopped)
        return;
    progress.body += reply->read(NativeRelease::maximumBytes + 1 - progress.body.size());
    if (progress.body.size() > NativeRelease::maximumBytes) {
        progress.tooLarge = true;
        progress.body.clear();
        stop(reply, progress);
    }
}

QNetworkRequest feedRequest(const QUrl &address, std::chrono::milliseconds timeout) {
    QNetworkRequest request = JsonRequest::make(address, timeout);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setRawHeader("Cache-Control", "no-cache");
    // The size limit is on the bytes we are sent: a compressed body would be inflated before we could count
    // it.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

} // namespace

NativeUpdateClient::NativeUpdateClient(QNetworkAccessManager *network, std::chrono::milliseconds timeout)
    : m_network(network)
    , m_timeout(timeout) {}

QString NativeUpdateClient::installedPlatform() {
    return QStringLiteral("linux");
}

QString NativeUpdateClient::installedArchitecture() {
    const QString architecture = QSysInfo::buildCpuArchitecture();
    return architecture == QLatin1String("x86_64") ? QStringLiteral("x64") : architecture;
}

QUrl NativeUpdateClient::feed(const QString &platform, const QString &architecture) {
    static const QRegularExpression token(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
    if (!token.match(platform).hasMatch() || !token.match(architecture).hasMatch())
        return {};
    return QUrl(NativeRelease::base + platform + QLatin1Char('-') + architecture +
                    QLatin1String("/latest.json"),
                QUrl::StrictMode);
}

QCoro::Task<std::optional<NativeRelease>> NativeUpdateClient::check(const QString &platform,
                                                                    const QString &architecture) const {
    // The work runs without `this`, which the caller may release before the reply arrives.
    return fetch(m_network, m_timeout, platform, architecture);
}

QCoro::Task<std::optional<NativeRelease>> NativeUpdateClient::fetch(QNetworkAccessManager *network,
                                                                    std::chrono::milliseconds timeout,
                                                                    QString platform, QString architecture) {
    const QUrl address = feed(platform, architecture);
    if (address.isEmpty())
        throw DudidirError::invalid(
            QStringLiteral("This update is not compatible with your version of Voridez."));

    // A check of our own uses a manager of its own, gone with the check. It is released later rather than at
    // once, because this coroutine resumes inside the manager's own signals.
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> own;
    if (!network) {
        own.reset(new QNetworkAccessManager);
        network = own.get();
    }

    std::unique_ptr<QNetworkReply, LaterDeleter> reply(network->get(feedRequest(address, timeout)));
    QNetworkReply *watched = reply.get();
    // Every way out of this function ends the transfer, whatever state it is in.
    const auto abortOnExit = qScopeGuard([watched] {
        if (watched->isRunning())
            watched->abort();
    });
    auto progress = std::make_shared<Progress>();

    QObject::connect(watched, &QNetworkReply::metaDataChanged, watched, [watched, progress] {
        // The status and the declared length decide before any of the body is read.
        if (!progress->stopped && (!isHttpOk(watched) || declaresTooMuch(watched)))
            stop(watched, *progress);
    });
    QObject::connect(watched, &QNetworkReply::readyRead, watched,
                     [watched, progress] { take(watched, *progress); });
    QObject::connect(watched, &QNetworkReply::downloadProgress, watched,
                     [watched, progress](qint64 received, qint64) {
                         if (!progress->stopped && received > NativeRelease::maximumBytes)
                             take(watched, *progress);
                     });
    QTimer::singleShot(timeout, watched, [watched, progress] {
        progress->timedOut = true;
        stop(watched, *progress);
    });

    co_await watched;

    if (progress->tooLarge)
        throw tooLarge();
    // Qt ends a transfer that stalls past the request's time-out as if it had been cancelled.
    if (progress->timedOut ||
        (!progress->stopped && watched->error() == QNetworkReply::OperationCanceledError))
        throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("The update check timed out."));

    const QVariant status = watched->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (watched->error() != QNetworkReply::NoError)
            throw NetworkError(watched->error(), watched->errorString());
        throw DudidirError::invalid(QStringLiteral("ORV could not check for updates."));
    }
    if (status.toInt() == 404)
        co_return std::nullopt;
    // A redirect is never followed: it arrives here as its own 3xx status.
    if (status.toInt() != 200 || declaresTooMuch(watched))
        throw DudidirError::invalid(
            QStringLiteral("ORV could not check for updates. Try again when connected."));
    if (watched->error() != QNetworkReply::NoError)
        throw NetworkError(watched->error(), watched->errorString());

    take(watched, *progress);
    if (progress->tooLarge)
        throw tooLarge();
    co_return NativeRelease::read(progress->body, platform, architecture);
}
