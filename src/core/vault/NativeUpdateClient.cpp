#include "NativeUpdateClient.h"

#include "DudidirError.h"
#include "HttpTransport.h"
#include "NetworkError.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <memory>

namespace {

DudidirError tooLarge() {
    return DudidirError::invalid(QStringLiteral("The update response is too large."));
}

bool declaresTooMuch(const HttpReply &reply) {
    return reply.contentLength().value_or(0) > NativeRelease::maximumBytes;
}

HttpRequest feedRequest(const QUrl &address, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = address;
    request.headers = {
        {"Accept", "application/json"},
        {"Cache-Control", "no-cache"},
        // The size limit is on the bytes we are sent: a compressed body would be inflated before we could
        // count it.
        {"Accept-Encoding", "identity"},
    };
    request.idleTimeout = timeout;
    request.totalTimeout = timeout;
    return request;
}

} // namespace

NativeUpdateClient::NativeUpdateClient(TransportFactory makeTransport, std::chrono::milliseconds timeout)
    : m_makeTransport(std::move(makeTransport))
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
    return fetch(m_makeTransport ? m_makeTransport() : std::make_unique<HttpTransport>(), m_timeout, platform,
                 architecture);
}

QCoro::Task<std::optional<NativeRelease>> NativeUpdateClient::fetch(std::unique_ptr<HttpTransport> transport,
                                                                    std::chrono::milliseconds timeout,
                                                                    QString platform, QString architecture) {
    const QUrl address = feed(platform, architecture);
    if (address.isEmpty())
        throw DudidirError::invalid(
            QStringLiteral("This update is not compatible with your version of Voridez."));

    // The status and the declared length decide before any of the body is read; the body is counted while
    // it arrives, and the transfer stops once it is too big, so an endless body is never held.
    int status = 0;
    bool declaredTooMuch = false;
    bool overLimit = false;
    QByteArray body;
    HttpSink sink;
    sink.head = [&status, &declaredTooMuch](const HttpReply &head) {
        status = head.status;
        declaredTooMuch = declaresTooMuch(head);
        return status == 200 && !declaredTooMuch;
    };
    sink.data = [&body, &overLimit](QByteArrayView piece) {
        overLimit = body.size() + piece.size() > NativeRelease::maximumBytes;
        if (overLimit)
            return false;
        body.append(piece);
        return true;
    };

    QCoro::Task<HttpReply> sending = transport->send(feedRequest(address, timeout), std::move(sink));
    try {
        co_await sending;
    } catch (const NetworkError &error) {
        if (overLimit)
            throw tooLarge();
        // A reply turned away at its head (below) ends the transfer too; anything else is the transfer's own
        // failure.
        const bool turnedAway = status != 0 && (status != 200 || declaredTooMuch);
        if (!turnedAway && error.kind() == NetworkError::Kind::timeout)
            throw NetworkError(error.kind(), QStringLiteral("The update check timed out."));
        if (!turnedAway)
            throw;
    }
    if (status == 0)
        throw DudidirError::invalid(QStringLiteral("ORV could not check for updates."));
    if (status == 404)
        co_return std::nullopt;
    // A redirect is never followed: it arrives here as its own 3xx status.
    if (status != 200 || declaredTooMuch)
        throw DudidirError::invalid(
            QStringLiteral("ORV could not check for updates. Try again when connected."));
    co_return NativeRelease::read(body, platform, architecture);
}
