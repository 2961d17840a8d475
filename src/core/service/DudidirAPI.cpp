#include "DudidirAPI.h"

#include "DudidirEnvironment.h"
#include "DudidirError.h"
#include "JsonRequest.h"
#include "NetworkError.h"
#include "Secrets.h"
#include "Text.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace {

const QString refreshItem = QStringLiteral("refresh");
const QString refreshPath = QStringLiteral("/auth/refresh");
constexpr qsizetype messageLimit = 600;
constexpr const char *timedOutProperty = "dudidirTimedOut";

// Throws `changed` when the client is gone or began another session since `epoch`.
void ensureSession(const QPointer<DudidirAPI> &client, int epoch) {
    if (!client || client->epoch() != epoch)
        throw DudidirError::changed();
}

// Errors of the connection itself. Qt also sets an error for most statuses outside 200 to 299 (400 becomes a
// "protocol" error), and those replies are complete and ours to read.
bool isTransportError(QNetworkReply::NetworkError code) {
    const int value = code;
    return (value >= 1 && value < 200) || code == QNetworkReply::ProtocolFailure;
}

struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A request body that outlives its reply: a transfer aborted before the event loop has started it still
// reads its body when it starts.
std::unique_ptr<QBuffer, LaterDeleter> payloadOf(const QJsonObject &body) {
    std::unique_ptr<QBuffer, LaterDeleter> payload(new QBuffer);
    payload->setData(QJsonDocument(body).toJson(QJsonDocument::Compact));
    payload->open(QIODevice::ReadOnly);
    return payload;
}

} // namespace

DudidirAPI::DudidirAPI(QNetworkAccessManager *transport, QObject *parent)
    : DudidirAPI(transport, Timeouts{}, parent) {}

DudidirAPI::DudidirAPI(QNetworkAccessManager *transport, Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_timeouts(timeouts) {
    // Our requests set their own time-out; this default covers a request someone builds without one.
    m_transport->setTransferTimeout(int(m_timeouts.idle.count()));
    m_transport->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DudidirAPI::~DudidirAPI() {
    // Callers still waiting resume while this object is going away: a moved epoch tells them so.
    ++m_epoch;
    abortTransfers();
}

const QUrl &DudidirAPI::base() {
    static const QUrl url = [] {
        QUrl parsed(DudidirEnvironment::apiBase, QUrl::StrictMode);
        if (!parsed.isValid())
            qFatal("The service address is not a URL.");
        return parsed;
    }();
    return url;
}

void DudidirAPI::reset() {
    m_token.reset();
    ++m_epoch;
    m_ownerId.reset();
    // The refresh in flight ends through its aborted transfer; its waiters see the moved epoch.
    m_refreshing.reset();
    abortTransfers();
    m_transport->clearAccessCache();
    m_transport->clearConnectionCache();
}

void DudidirAPI::abortTransfers() {
    // Aborting resumes waiting calls at once, and they may start or finish other transfers: work on a copy.
    const QList<QPointer<QNetworkReply>> transfers = std::exchange(m_transfers, {});
    for (const QPointer<QNetworkReply> &reply : transfers) {
        if (reply)
            reply->abort();
    }
}

QUrl DudidirAPI::url(const QString &path) const {
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")) ||
        path.contains(QLatin1String("..")) || path.contains(QLatin1Char('\\')))
        throw DudidirError::scope();
    // Tolerant parsing escapes what a path may not hold as it stands (a space in an id), as the service
    // expects.
    const QUrl address(base().toString(QUrl::FullyEncoded) + path, QUrl::TolerantMode);
    if (!address.isValid() || address.host() != base().host())
        throw DudidirError::scope();
    // QUrl decodes "%2e" to ".", so "/%2e%2e/x" would go out as "/api/../x": check what is actually sent.
    if (address.toString(QUrl::FullyEncoded).contains(QLatin1String("..")))
        throw DudidirError::scope();
    return address;
}

QNetworkRequest DudidirAPI::prepare(const QUrl &address) const {
    return JsonRequest::make(address, m_timeouts.request);
}

QNetworkRequest DudidirAPI::build(const QString &path, bool withToken,
                                  const std::optional<QString> &production) const {
    QNetworkRequest request = prepare(url(path));
    if (path == QLatin1String("/webauthn/authenticate/begin") ||
        path == QLatin1String("/webauthn/authenticate/complete"))
        request.setRawHeader("Origin", DudidirEnvironment::webOrigin.toUtf8());
    if (withToken && m_token)
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());
    if (production) {
        if (production->isEmpty())
            throw DudidirError::scope();
        request.setRawHeader("x-production-id", production->toUtf8());
    }
    return request;
}

QCoro::Task<DudidirAPI::Reply> DudidirAPI::transfer(QNetworkRequest request, QByteArray method,
                                                    QIODevice *body) {
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(m_transport->sendCustomRequest(request, method, body));
    m_transfers.append(reply.get());
    QNetworkReply *watched = reply.get();
    QTimer::singleShot(m_timeouts.total, watched, [watched] {
        watched->setProperty(timedOutProperty, true);
        watched->abort();
    });

    co_await reply.get();

    ensureSession(self, epoch);
    m_transfers.removeAll(reply.get());
    // Only a reset (handled above) or a time-out cancels our transfers; Qt reports its own idle time-out as a
    // cancellation too, which would read as if someone had called the work off.
    if (reply->property(timedOutProperty).toBool() || reply->error() == QNetworkReply::OperationCanceledError)
        throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("The connection to ORV timed out."));
    if (isTransportError(reply->error()))
        throw NetworkError(reply->error(), reply->errorString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw NetworkError(reply->error(), reply->errorString());
        throw DudidirError::invalid(QStringLiteral("ORV did not return a valid response."));
    }
    co_return Reply{status.toInt(), reply->readAll()};
}

QJsonValue DudidirAPI::decode(const Reply &reply) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    QJsonValue parsed = QJsonObject();
    if (error.error == QJsonParseError::NoError && document.isArray())
        parsed = document.array();
    else if (error.error == QJsonParseError::NoError && document.isObject())
        parsed = document.object();

    if (reply.status >= 200 && reply.status <= 299)
        return parsed;

    const QJsonObject fields = object(parsed);
    const QJsonValue raw = text(fields.value(QLatin1String("message"))).isEmpty()
                               ? fields.value(QLatin1String("error"))
                               : fields.value(QLatin1String("message"));
    const QString message = text(raw);
    if (message.isEmpty())
        throw DudidirError::refused(reply.status,
                                    QStringLiteral("ORV refused this request (%1).").arg(reply.status));
    throw DudidirError::refused(reply.status, Text::leftGraphemes(message, messageLimit));
}

QCoro::Task<QJsonObject> DudidirAPI::anonymous(QString path, QJsonObject body) {
    const QNetworkRequest request = [&] {
        QNetworkRequest built = build(path, false, std::nullopt);
        built.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return built;
    }();
    const std::unique_ptr<QBuffer, LaterDeleter> payload = payloadOf(body);
    const Reply reply = co_await transfer(request, "POST", payload.get());
    co_return object(decode(reply));
}

QCoro::Task<QJsonValue> DudidirAPI::request(QString path, std::optional<QString> production, QString method,
                                            std::optional<QJsonObject> body) {
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    if (!m_token) {
        co_await refresh();
        ensureSession(self, epoch);
    }
    try {
        co_return co_await attempt(path, production, method, body);
    } catch (const DudidirError &error) {
        if (error.kind() != DudidirError::Kind::refused || error.status() != 401)
            throw;
    }
    // The token was turned down: one refresh and one more attempt, whose outcome stands.
    ensureSession(self, epoch);
    co_await refresh();
    ensureSession(self, epoch);
    co_return co_await attempt(path, production, method, body);
}

QCoro::Task<QJsonValue> DudidirAPI::attempt(QString path, std::optional<QString> production, QString method,
                                            std::optional<QJsonObject> body) {
    QNetworkRequest request = build(path, true, production);
    std::unique_ptr<QBuffer, LaterDeleter> payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = payloadOf(*body);
    }
    const Reply reply = co_await transfer(request, method.toUtf8(), payload.get());
    co_return decode(reply);
}

QCoro::Task<void> DudidirAPI::refresh() {
    if (m_refreshing) {
        // Someone is refreshing already: share their outcome.
        const QFuture<void> running = *m_refreshing;
        co_await running;
        co_return;
    }

    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    QPromise<void> promise;
    promise.start();
    m_refreshing = promise.future();

    std::exception_ptr failure;
    try {
        co_await refreshSteps(epoch);
    } catch (...) {
        failure = std::current_exception();
    }
    // After a reset the field belongs to the next session.
    if (self && self->m_epoch == epoch)
        self->m_refreshing.reset();
    if (failure)
        promise.setException(failure);
    promise.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> DudidirAPI::refreshSteps(int epoch) {
    QPointer<DudidirAPI> self(this);
    const std::optional<QByteArray> stored = Secrets::read(refreshItem);
    if (!stored)
        throw DudidirError::expired();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString refreshToken = utf8.decode(*stored);
    if (utf8.hasError() || refreshToken.isEmpty())
        throw DudidirError::expired();

    QJsonObject body;
    body.insert(QLatin1String("refreshToken"), refreshToken);
    const QJsonObject reply = co_await anonymous(refreshPath, body);
    ensureSession(self, epoch);
    acceptTokens(reply);
}

void DudidirAPI::acceptTokens(const QJsonObject &reply) {
    const QString token = text(reply.value(QLatin1String("token")));
    const QString refreshToken = text(reply.value(QLatin1String("refreshToken")));
    if (!token.isEmpty() && !refreshToken.isEmpty()) {
        Secrets::write(refreshToken.toUtf8(), refreshItem);
        m_token = token;
        return;
    }
    const QString message = text(reply.value(QLatin1String("message")));
    throw DudidirError::invalid(
        message.isEmpty() ? QStringLiteral("ORV could not complete sign-in. Please try again.") : message);
}

QString DudidirAPI::acceptedId(const QJsonObject &reply) {
    QString id = text(reply.value(QLatin1String("id")));
    if (id.isEmpty())
        id = text(object(reply.value(QLatin1String("data"))).value(QLatin1String("id")));
    if (id.isEmpty())
        throw DudidirError::invalid(
            QStringLiteral("ORV returned no saved reference. This item needs verification before retrying."));
    return id;
}

Profile DudidirAPI::profile(const QJsonObject &reply) {
    const QJsonObject data = object(reply.value(QLatin1String("data")));
    const QJsonObject &source = data.isEmpty() ? reply : data;
    const auto read = [&source](const char *key) { return text(source.value(QLatin1String(key))); };

    Profile profile;
    profile.firstName = read("firstName");
    profile.lastName = read("lastName");
    profile.email = read("email");
    profile.phone = read("phone");
    profile.alternatePhone = read("alternatePhone");
    profile.department = read("department");
    profile.position = read("position");
    profile.emergencyContactName = read("emergencyContactName");
    profile.emergencyContactPhone = read("emergencyContactPhone");
    profile.emergencyContactEmail = read("emergencyContactEmail");
    profile.emergencyContactRelation = read("emergencyContactRelation");
    return profile;
}

QString DudidirAPI::text(const QJsonValue &value) {
    return value.isString() ? value.toString() : QString();
}

QJsonObject DudidirAPI::object(const QJsonValue &value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

QList<QJsonObject> DudidirAPI::items(const QJsonValue &value) {
    if (!value.isArray())
        return {};
    QList<QJsonObject> found;
    const QJsonArray list = value.toArray();
    found.reserve(list.size());
    for (const QJsonValue &element : list) {
        if (!element.isObject())
            return {};
        found.append(element.toObject());
    }
    return found;
}
