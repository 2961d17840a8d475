#pragma once

#include "CancellationToken.h"
#include "HttpRequest.h"
#include "PreparedSession.h"
#include "Production.h"
#include "Profile.h"
#include "ResolutionChoice.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class HttpTransport;
class Vault;
struct Operation;
struct Take;
struct Workspace;

// The one client of the ORV service's HTTPS JSON interface. It holds the access token in memory (the refresh
// token lives in the keyring item "refresh"), refreshes it once at a time for every waiting caller, and
// counts sessions in `epoch`: a call that began before a reset() never hands its result to anyone.
//
// Everything runs on the main thread. The owner passes the transport every request goes through and keeps it
// alive as long as the client; the client's reset() cancels everything in flight on it.
class DudidirAPI final : public QObject {
    Q_OBJECT

public:
    struct Timeouts {
        // How long a connection may take to be made, and how long each of our requests waits for more data.
        std::chrono::milliseconds idle{25'000};
        std::chrono::milliseconds request{60'000};
        // The whole exchange, however steadily data arrives.
        std::chrono::milliseconds total{600'000};
    };

    // A complete HTTP reply: any status, redirects included.
    struct Reply {
        int status = 0;
        QByteArray body;
    };

    explicit DudidirAPI(HttpTransport *transport, QObject *parent = nullptr);
    // Shorter time-outs let tests reach them quickly.
    DudidirAPI(HttpTransport *transport, Timeouts timeouts, QObject *parent = nullptr);
    ~DudidirAPI() override;

    // The service API endpoint followed by "/api".
    static const QUrl &base();

    int epoch() const { return m_epoch; }
    const std::optional<QString> &token() const { return m_token; }
    // The service id of the user who owns the local workspace, as admission recorded it.
    const std::optional<QString> &ownerId() const { return m_ownerId; }
    void setOwnerId(std::optional<QString> ownerId) { m_ownerId = std::move(ownerId); }
    HttpTransport *transport() const { return m_transport; }

    // Ends the session: forgets the token and the owner, moves the epoch and cancels every transfer in
    // flight. The keyring is left alone; the caller removes the refresh token when the user signs out.
    void reset();

    // POST without a token (sign-in, second factor, code exchange, refresh, passkey and Apple calls). A reply
    // that is not a JSON object reads as the empty object.
    QCoro::Task<QJsonObject> anonymous(QString path, QJsonObject body);
    // A call with the bearer token, refreshed first when none is held and once more on a 401. The result is
    // the parsed reply: an object, a list, or the empty object for a body that is not JSON.
    QCoro::Task<QJsonValue> request(QString path, std::optional<QString> production, QString method,
                                    std::optional<QJsonObject> body = std::nullopt);
    // The same call, for a caller that reads the successful reply's body its own way; a refusal throws as it
    // does there.
    QCoro::Task<Reply> requestReply(QString path, std::optional<QString> production, QString method,
                                    std::optional<QJsonObject> body = std::nullopt);
    // Keeps the access token of a sign-in or refresh reply and stores its refresh token in the keyring.
    void acceptTokens(const QJsonObject &reply);

    // Who the signed-in account is, its staff profile with the portrait, and the productions it may see
    // (sorted by name).
    struct Admission {
        QString ownerId;
        Profile profile;
        QList<Production> productions;
    };
    // Admits the signed-in account; throws DudidirError::changed for another account than the owner's.
    QCoro::Task<Admission> admit();
    // An image from an address in the service's data, as a small JPEG, or nothing when it cannot be had. Our
    // credentials go only to the service's own addresses. Never throws.
    QCoro::Task<std::optional<QByteArray>> photo(QString address, std::optional<QString> production);

    // The pieces a caller that builds its own request (such as an upload) needs.
    // The address of an API path; throws DudidirError::scope for a path that could leave the API.
    QUrl url(const QString &path) const;
    // A GET of the address with our headers and time-outs, but no token and no body headers.
    HttpRequest prepare(const QUrl &address) const;
    // Sends the request once and waits for the whole reply. Throws DudidirError::changed when the client was
    // reset meanwhile, NetworkError when the transfer failed, DudidirError::invalid when no HTTP reply came.
    QCoro::Task<Reply> transfer(HttpRequest request);
    // The parsed body of a successful reply; any status outside 200 to 299 throws DudidirError::refused.
    static QJsonValue decode(const Reply &reply);
    // Replies of at least this many bytes are read on a worker thread.
    static constexpr qsizetype longReply = 64 * 1024;

    // The service's reference to a saved item: "id", else "id" of the "data" object.
    static QString acceptedId(const QJsonObject &reply);
    // The staff profile in an "/auth/me" or "/users/profile" reply (its "data" object when that is not
    // empty).
    static Profile profile(const QJsonObject &object);

    // Lenient readers of untyped service JSON. They convert nothing and never fail: a number is not text, and
    // a list with one element that is not an object is no list of objects at all.
    static QString text(const QJsonValue &value);
    static QJsonObject object(const QJsonValue &value);
    static QList<QJsonObject> items(const QJsonValue &value);

    // Delivery of queued work. `beforeWrite` runs at most once, right before the network write, so that the
    // caller can mark the operation write-started; when it throws nothing is written.
    using BeforeWrite = std::function<void()>;
    // Checks the operation against the audition's current state on the service and writes it once. The
    // service's reference for an evaluation or a take; nothing for attendance.
    QCoro::Task<std::optional<QString>> deliver(Operation operation, Workspace workspace, Vault vault,
                                                BeforeWrite beforeWrite);
    // Uploads the sealed take as a multipart form, restored while it is sent; one request, never retried.
    QCoro::Task<QString> upload(Take take, Vault vault, BeforeWrite beforeWrite);
    // The service's evaluations that an interrupted evaluation write may have created.
    QCoro::Task<QList<ResolutionChoice>> resolutionChoices(Operation operation, Workspace workspace);

    // Called with one line of text before each file a preparation fetches.
    using Progress = std::function<void(const QString &line)>;
    // Makes one session day usable without the network: reads the roster and each audition, saves the PDF
    // sides and earlier recordings sealed in the vault (one file at a time; recordings `existingTakes`
    // already hold are not fetched again) and returns the day. The workspace is not touched; a failed run
    // removes every medium it stored.
    QCoro::Task<PreparedSession> prepare(QString production, QString date, Vault vault,
                                         RecordList<Take> existingTakes, Progress progress);

private:
    bool ownsOperation(const Workspace &workspace, const Operation &operation) const;
    // GET "/auditions/" id: the reply object, or its "data" object when that is not empty. A copy of the
    // operation: the caller's need not outlive the wait.
    QCoro::Task<QJsonObject> readAudition(Operation operation);
    HttpRequest build(const QString &path, bool withToken, const std::optional<QString> &production) const;
    // One try of a call with the token: the reply of a status from 200 to 299; any other throws.
    QCoro::Task<Reply> attempt(QString path, std::optional<QString> production, QString method,
                               std::optional<QJsonObject> body);
    QCoro::Task<void> refresh();
    // One production of the "/productions" list, or nothing when the account may not see it.
    QCoro::Task<std::optional<Production>> admitProduction(QJsonObject item, int epoch,
                                                           CancellationToken cancelled);
    QCoro::Task<void> refreshSteps(int epoch);
    // Fetches one attachment within its size limit, checks it and seals it under `id`; the file's extension.
    QCoro::Task<QString> download(QString address, QString production, Vault vault, QString id, bool video);

    HttpTransport *m_transport;
    Timeouts m_timeouts;
    std::optional<QString> m_token;
    int m_epoch = 0;
    std::optional<QFuture<void>> m_refreshing;
    std::optional<QString> m_ownerId;
};
