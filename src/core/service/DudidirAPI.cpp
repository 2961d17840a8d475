/*
 * Sends JSON requests to the service and turns replies into values or a DudidirError. A signed
 * request passes from request through requestReply and attempt to transfer; requestReply fetches a
 * token when there is none and repeats a request once after a 401. Refreshing goes through
 * anonymous, which carries no token and so cannot set off another refresh. The coroutines may
 * resume after a reset or after the client is gone, so they compare the epoch noted earlier with
 * the present one before they use the client's state again.
 */
#include "DudidirAPI.h"

#include "BackgroundTask.h"
#include "DudidirEnvironment.h"
#include "DudidirError.h"
#include "HttpTransport.h"
#include "NetworkError.h"
#include "Secrets.h"
#include "Text.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QStringDecoder>

namespace {

const QString refreshItem = QStringLiteral("refresh");
const QString refreshPath = QStringLiteral("/auth/refresh");
constexpr qsizetype messageLimit = 600;

// Throws `changed` when the client is gone or began another session since `epoch`.
void ensureSession(const QPointer<DudidirAPI> &client, int epoch) {
    // The pointer is tested first, because asking a destroyed client for its epoch would read
    // freed memory.
    if (!client || client->epoch() != epoch)
        throw DudidirError::changed();
}

void setJsonBody(HttpRequest &request, const QJsonObject &body) {
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace

DudidirAPI::DudidirAPI(HttpTransport *transport, QObject *parent)
    : DudidirAPI(transport, Timeouts{}, parent) {}

DudidirAPI::DudidirAPI(HttpTransport *transport, Timeouts timeouts, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_timeouts(timeouts) {}

DudidirAPI::~DudidirAPI() {
    // Callers still waiting resume after this object is gone: a moved epoch tells them so.
    ++m_epoch;
    m_transport->cancelAll();
}

// Parses the address once, at first use. A malformed constant ends the program there instead of
// failing request by request.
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
    // Must move before the transport is reset below: a cancelled transfer may resume its
    // coroutine, which has to find the session already over.
    ++m_epoch;
    m_ownerId.reset();
    // The refresh in flight ends through its cancelled transfer; its waiters see the moved epoch.
    m_refreshing.reset();
    // Every transfer of the ended session stops, and the next session starts on new connections.
    m_transport->reset();
}

QUrl DudidirAPI::url(const QString &path) const {
    // The path is appended to the base as text, so it must begin with a single slash and may not
    // climb upwards.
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

HttpRequest DudidirAPI::prepare(const QUrl &address) const {
    HttpRequest request;
    request.url = address;
    request.headers = {{"Accept", "application/json"}};
    request.connectTimeout = m_timeouts.idle;
    request.idleTimeout = m_timeouts.request;
    request.totalTimeout = m_timeouts.total;
    return request;
}

HttpRequest DudidirAPI::build(const QString &path, bool withToken,
                              const std::optional<QString> &production) const {
    HttpRequest request = prepare(url(path));
    if (path == QLatin1String("/webauthn/authenticate/begin") ||
        path == QLatin1String("/webauthn/authenticate/complete"))
        request.setHeader("Origin", DudidirEnvironment::webOrigin.toUtf8());
    // Without a token no header is set; requestReply sees to it that there is one before it calls
    // attempt.
    if (withToken && m_token)
        request.setHeader("Authorization", "Bearer " + m_token->toUtf8());
    if (production) {
        // No production at all is fine and sends no header, but an empty one is refused before
        // anything is sent.
        if (production->isEmpty())
            throw DudidirError::scope();
        request.setHeader("x-production-id", production->toUtf8());
    }
    return request;
}

QCoro::Task<DudidirAPI::Reply> DudidirAPI::transfer(HttpRequest request) {
    QPointer<DudidirAPI> self(this);
    // Noted before the first wait, so that a reset during the transfer shows as a difference
    // afterwards.
    const int epoch = m_epoch;
    QCoro::Task<HttpReply> sending = m_transport->send(std::move(request));
    HttpReply reply;
    try {
        reply = co_await sending;
    } catch (const NetworkError &) {
        // A reset has priority over what it did to the transfer.
        ensureSession(self, epoch);
        throw;
    }
    ensureSession(self, epoch);
    if (reply.status == 0)
        throw DudidirError::invalid(QStringLiteral("ORV did not return a valid response."));
    co_return Reply{reply.status, std::move(reply.body)};
}

// Works on the reply alone, without the client's state, which lets request run it on a background
// thread. A body that is empty, unreadable or a bare value counts as an empty object.
QJsonValue DudidirAPI::decode(const Reply &reply) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    QJsonValue parsed = QJsonObject();
    if (error.error == QJsonParseError::NoError && document.isArray())
        parsed = document.array();
    else if (error.error == QJsonParseError::NoError && document.isObject())
        parsed = document.object();

    // The status decides, not the body: a 204 without content returns an empty object and no
    // error.
    if (reply.status >= 200 && reply.status <= 299)
        return parsed;

    const QJsonObject fields = object(parsed);
    // The text under "error" is used when "message" is missing, empty or not a string. If neither
    // holds text, as with a 502 carrying an HTML page, the sentence names the status instead.
    const QJsonValue raw = text(fields.value(QLatin1String("message"))).isEmpty()
                               ? fields.value(QLatin1String("error"))
                               : fields.value(QLatin1String("message"));
    const QString message = text(raw);
    if (message.isEmpty())
        throw DudidirError::refused(reply.status,
                                    QStringLiteral("ORV refused this request (%1).").arg(reply.status));
    // Cuts between whole graphemes, so that a letter and its combining marks stay together.
    throw DudidirError::refused(reply.status, Text::leftGraphemes(message, messageLimit));
}

// A 401 goes straight to the caller here, with neither refresh nor second attempt.
QCoro::Task<QJsonObject> DudidirAPI::anonymous(QString path, QJsonObject body) {
    HttpRequest request = build(path, false, std::nullopt);
    request.method = "POST";
    setJsonBody(request, body);
    QCoro::Task<Reply> sending = transfer(std::move(request));
    const Reply reply = co_await sending;
    co_return object(decode(reply));
}

QCoro::Task<QJsonValue> DudidirAPI::request(QString path, std::optional<QString> production, QString method,
                                            std::optional<QJsonObject> body) {
    QCoro::Task<Reply> asking =
        requestReply(std::move(path), std::move(production), std::move(method), std::move(body));
    const Reply reply = co_await asking;
    if (reply.body.size() < longReply)
        co_return decode(reply);
    // A long reply (a large day's roster) is read off the window's thread, which keeps answering meanwhile;
    // the session must still be the one that asked once it is read.
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    // The lambda holds its own copy of the reply and does not touch the client, which may be
    // destroyed while the thread still decodes.
    QCoro::Task<QJsonValue> decoding = runInBackground([reply] { return decode(reply); });
    QJsonValue decoded = co_await decoding;
    ensureSession(self, epoch);
    co_return decoded;
}

QCoro::Task<DudidirAPI::Reply> DudidirAPI::requestReply(QString path, std::optional<QString> production,
                                                        QString method, std::optional<QJsonObject> body) {
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    // The access token is kept in memory, so the first request of a session may have to trade the
    // stored refresh token for one.
    if (!m_token) {
        co_await refresh();
        ensureSession(self, epoch);
    }
    try {
        // The arguments are copied, not moved, because the second attempt below needs them again.
        co_return co_await attempt(path, production, method, body);
    } catch (const DudidirError &error) {
        // Sorts out the refusals worth a retry. The retry itself stands after the block, since C++
        // does not allow co_await inside a handler.
        if (error.kind() != DudidirError::Kind::refused || error.status() != 401)
            throw;
    }
    // The token was turned down: one refresh and one more attempt, whose outcome stands.
    ensureSession(self, epoch);
    co_await refresh();
    ensureSession(self, epoch);
    co_return co_await attempt(path, production, method, body);
}

QCoro::Task<DudidirAPI::Reply> DudidirAPI::attempt(QString path, std::optional<QString> production,
                                                   QString method, std::optional<QJsonObject> body) {
    HttpRequest request = build(path, true, production);
    request.method = method.toUtf8();
    if (body)
        setJsonBody(request, *body);
    QCoro::Task<Reply> sending = transfer(std::move(request));
    Reply reply = co_await sending;
    // A refusal throws with the service's message.
    if (reply.status < 200 || reply.status > 299)
        decode(reply);
    co_return reply;
}

// Lets concurrent requests share one refresh. Whoever comes first does the work and publishes a
// future; the others wait on it and get the same success or exception.
QCoro::Task<void> DudidirAPI::refresh() {
    if (m_refreshing) {
        // Someone is refreshing already: share their outcome.
        const QFuture<void> running = *m_refreshing;
        co_await running;
        co_return;
    }

    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    // Lives in the coroutine's frame, not in the client, so it can still be completed after the
    // client is gone.
    QPromise<void> promise;
    promise.start();
    // Set before the first co_await, so that no other caller can start a second refresh between
    // the check above and this line.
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
    // The field is cleared before the promise finishes: a waiter that resumes from it and needs
    // another refresh then starts a new one instead of joining the finished one.
    if (failure)
        promise.setException(failure);
    promise.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> DudidirAPI::refreshSteps(int epoch) {
    QPointer<DudidirAPI> self(this);
    // Without a stored refresh token there is nothing to renew the session with, so the user has
    // to sign in again.
    const std::optional<QByteArray> stored = Secrets::read(refreshItem);
    if (!stored)
        throw DudidirError::expired();
    // Decoding without kept state makes a sequence cut off at the end an error. The error flag is
    // meaningful once the text has been converted, hence the order of the next lines.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString refreshToken = utf8.decode(*stored);
    if (utf8.hasError() || refreshToken.isEmpty())
        throw DudidirError::expired();

    QJsonObject body;
    body.insert(QLatin1String("refreshToken"), refreshToken);
    const QJsonObject reply = co_await anonymous(refreshPath, body);
    // Without this check, a late reply could put the ended session's tokens in place of the next
    // one's.
    ensureSession(self, epoch);
    acceptTokens(reply);
}

void DudidirAPI::acceptTokens(const QJsonObject &reply) {
    const QString token = text(reply.value(QLatin1String("token")));
    const QString refreshToken = text(reply.value(QLatin1String("refreshToken")));
    if (!token.isEmpty() && !refreshToken.isEmpty()) {
        // Stored first, adopted second: if the write throws, m_token keeps its former value.
        Secrets::write(refreshToken.toUtf8(), refreshItem);
        m_token = token;
        return;
    }
    const QString message = text(reply.value(QLatin1String("message")));
    throw DudidirError::invalid(
        message.isEmpty() ? QStringLiteral("ORV could not complete sign-in. Please try again.") : message);
}

// Takes the id from the top level or else from "data": {"data": {"id": "a1"}} gives "a1". A
// numeric id counts as missing and throws, since text does not convert numbers.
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
    // Fields may come wrapped in "data" or bare; an absent or empty "data" falls back to the reply
    // itself. Missing fields end up as empty strings, not as errors.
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

// Does not convert: the number 42 reads as empty, just like null or a missing key.
QString DudidirAPI::text(const QJsonValue &value) {
    return value.isString() ? value.toString() : QString();
}

QJsonObject DudidirAPI::object(const QJsonValue &value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

// All or nothing: one element that is not an object empties the whole result. A caller that must
// tell a bad list from an empty one compares the sizes, as AttendanceReply::rows does.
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
