/*
 * Drives a DudidirAPI client through a LoopbackTransport built over a FakeDudidirService, and
 * checks what goes out and what comes back. A typical test scripts replies by method and path,
 * seeds tokens through Secrets or acceptTokens, runs the client's coroutine tasks with runTask,
 * then reads the service's request log, the stored refresh token and the client's token. The cases
 * cover sharing and retrying a refresh, which paths and headers are sent, how reply bodies become
 * values or errors, session resets and time-outs. Replies have to be scripted before the task that
 * needs them runs, and every test starts with a new service, transport, client and key store.
 */
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"
#include "MemorySecrets.h"
#include "NetworkError.h"
#include "Secrets.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using Reply = FakeDudidirService::Reply;

namespace {

// The path as the service sees it, with the /api prefix. Paths handed to the client leave that
// prefix out, so "/auth/refresh" there and this constant mean the same endpoint.
const QString refreshPath = QStringLiteral("/api/auth/refresh");

// Both keys are present even when a value is empty, so tokens("t1", "") tests an empty refresh
// token. A missing one needs a hand-written object.
QJsonObject tokens(const QString &token, const QString &refreshToken) {
    return QJsonObject{{"token", token}, {"refreshToken", refreshToken}};
}

// Runs the task and returns the DudidirError it ended with (nothing when it succeeded).
template <typename T> std::optional<DudidirError> failure(QCoro::Task<T> task) {
    try {
        // Only DudidirError is turned into a return value. Any other exception passes through to
        // the caller, which is why the tests that expect a NetworkError catch it themselves.
        runTask(std::move(task));
    } catch (const DudidirError &error) {
        return error;
    }
    return std::nullopt;
}

// The reply is taken by value, so the caller's own copy keeps its delay and only the returned one
// is slowed down.
Reply delayed(Reply reply, int delayMs) {
    reply.delayMs = delayMs;
    return reply;
}

// A reply that waits until the test releases it (or the service goes away).
Reply held(Reply reply) {
    reply.held = true;
    return reply;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row, with init() and cleanup() around every
// row. Rows therefore share no session state.
class ApiTransportTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void concurrentRequestsShareOneRefresh();
    void failedRefreshReachesEveryWaiter();
    void unauthorisedRefreshesOnceAndRetriesOnce_data();
    void unauthorisedRefreshesOnceAndRetriesOnce();
    void missingRefreshTokenIsExpired_data();
    void missingRefreshTokenIsExpired();
    void refreshReplyWithoutRefreshTokenKeepsTheOldOne();
    void refreshWhoseReplyIsLostGoesOutOnce();

    void acceptedPathsReachTheService_data();
    void acceptedPathsReachTheService();
    void refusedPathsAreNeverSent_data();
    void refusedPathsAreNeverSent();
    void emptyProductionIsScope();
    void headers();
    void cookiesAreNeitherStoredNorSent();

    void refusals_data();
    void refusals();
    void redirectIsARefusalAndNotFollowed();
    void successfulBodies_data();
    void successfulBodies();

    void resetEndsWaitingRequest();
    void resetDuringRefreshEndsEveryWaiterAndStartsAfresh();
    void resetBeforeABodyGoesOut_data();
    void resetBeforeABodyGoesOut();
    void timeoutsAsStated();
    void stalledReplyTimesOut();
    void tricklingReplyHitsTheTotalTimeout();

    void acceptTokens_data();
    void acceptTokens();

private:
    // Declared in order of dependence: the transport is built over a reference to the service, and
    // the client gets a raw pointer to the transport. Whatever is pointed at has to outlive its
    // user.
    std::unique_ptr<FakeDudidirService> m_service;
    std::unique_ptr<LoopbackTransport> m_network;
    std::unique_ptr<DudidirAPI> m_api;
    std::shared_ptr<MemorySecrets> m_keyring;

    // Replaces the client and with it any access token it held, so a test that wants other
    // time-outs calls this before acceptTokens. The empty default keeps the time-outs that
    // DudidirAPI::Timeouts itself defines.
    void makeClient(DudidirAPI::Timeouts timeouts = {}) {
        m_api = std::make_unique<DudidirAPI>(m_network.get(), timeouts);
    }
    // Reads under the same name the tests use to seed the token, so it shows whether the client
    // replaced "r0" or left it alone.
    std::optional<QByteArray> storedRefresh() const { return Secrets::read(QStringLiteral("refresh")); }
};

// The key store is installed before the client is built, and it is a new one each time, so a
// refresh token saved by one test cannot sign in the next.
void ApiTransportTest::init() {
    m_keyring = std::make_shared<MemorySecrets>();
    Secrets::setBackend(m_keyring);
    m_service = std::make_unique<FakeDudidirService>();
    m_network = std::make_unique<LoopbackTransport>(*m_service);
    makeClient();
}

// Tears down in the reverse order of init(): the client goes before the transport it points to,
// and the transport before the service it refers to. Only then is the key store detached from
// Secrets.
void ApiTransportTest::cleanup() {
    m_api.reset();
    m_network.reset();
    m_service.reset();
    Secrets::setBackend(nullptr);
}

void ApiTransportTest::concurrentRequestsShareOneRefresh() {
    Secrets::write("r0", QStringLiteral("refresh"));
    // The 100 ms delay keeps the refresh under way while the other two requests ask for a token.
    // With an instant reply they might find t1 already there, and the test would prove nothing
    // about sharing.
    m_service->on("POST", refreshPath, delayed(FakeDudidirService::json(200, tokens("t1", "r1")), 100));
    m_service->on("GET", "/api/productions",
                  FakeDudidirService::json(200, QJsonArray{QJsonObject{{"id", "P1"}}}));

    // QCoro tasks begin running when they are called, not when they are awaited, so all three
    // requests are in progress before the first runTask. The third names a production, which must
    // not give it a refresh of its own.
    auto first = m_api->request("/productions", std::nullopt, "GET");
    auto second = m_api->request("/productions", std::nullopt, "GET");
    auto third = m_api->request("/productions", QStringLiteral("P1"), "GET");
    QCOMPARE(runTask(std::move(first)).toArray().size(), 1);
    QCOMPARE(runTask(std::move(second)).toArray().size(), 1);
    QCOMPARE(runTask(std::move(third)).toArray().size(), 1);

    const auto refreshes = m_service->requests("POST", refreshPath);
    QCOMPARE(refreshes.size(), 1);
    // The one refresh spends the stored r0. The three reads then carry the new t1, and r1 has
    // taken the place of r0 in the key store.
    QCOMPARE(refreshes.first().json(), QJsonObject({{"refreshToken", "r0"}}));
    const auto reads = m_service->requests("GET", "/api/productions");
    QCOMPARE(reads.size(), 3);
    for (const auto &read : reads)
        QCOMPARE(read.header("authorization"), QByteArray("Bearer t1"));
    QCOMPARE(storedRefresh(), QByteArray("r1"));
    QCOMPARE(m_api->token(), QStringLiteral("t1"));
}

void ApiTransportTest::failedRefreshReachesEveryWaiter() {
    Secrets::write("r0", QStringLiteral("refresh"));
    m_service->on("POST", refreshPath,
                  delayed(FakeDudidirService::json(401, QJsonObject{{"message", "Session ended"}}), 100));

    auto first = m_api->request("/productions", std::nullopt, "GET");
    auto second = m_api->request("/auth/me", std::nullopt, "GET");
    // The tasks can be moved but not copied, so the loop goes over pointers to them. An
    // initializer list of the tasks themselves would need copies.
    for (auto *task : {&first, &second}) {
        const auto error = failure(std::move(*task));
        QVERIFY(error);
        QCOMPARE(error->kind(), DudidirError::Kind::refused);
        QCOMPARE(error->status(), 401);
        QCOMPARE(error->errorDescription(), QStringLiteral("Session ended"));
    }
    // The single request is the refresh: neither GET is sent without a token. A 401 on the refresh
    // is also final, with no second try on behalf of the waiters, and it leaves r0 stored.
    QCOMPARE(m_service->requests().size(), 1);
    QCOMPARE(storedRefresh(), QByteArray("r0"));
    QVERIFY(!m_api->token());

    // The failed refresh is over: the next caller starts a new one.
    QVERIFY(failure(m_api->request("/auth/me", std::nullopt, "GET")));
    QCOMPARE(m_service->requests("POST", refreshPath).size(), 2);
}

void ApiTransportTest::unauthorisedRefreshesOnceAndRetriesOnce_data() {
    // Each list holds the statuses the service gives to successive attempts, so its length is also
    // the number of attempts expected.
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("expectedStatus"); // 0: success

    QTest::newRow("second attempt succeeds") << QList<int>{401, 200} << 0;
    QTest::newRow("second 401 is final") << QList<int>{401, 401} << 401;
    QTest::newRow("other refusal is not retried") << QList<int>{403} << 403;
}

void ApiTransportTest::unauthorisedRefreshesOnceAndRetriesOnce() {
    QFETCH(QList<int>, statuses);
    QFETCH(int, expectedStatus);

    // Starting with an access token means the first attempt goes out at once as "Bearer stale".
    // Without one the client would refresh first, and the count of refreshes below would be off by
    // one.
    m_api->acceptTokens(tokens("stale", "r0"));
    m_service->on("POST", refreshPath, FakeDudidirService::json(200, tokens("fresh", "r1")));
    int attempts = 0;
    m_service->on("GET", "/api/auth/me", [&](const FakeDudidirService::Request &) {
        // An attempt beyond the list gets 500, so a client that retried too often would fail on
        // both the status and the count. For {401, 401} the attempts use indexes 0 and 1, and a
        // third would read index 2.
        const int status = statuses.value(attempts++, 500);
        return FakeDudidirService::json(status, QJsonObject{{"id", "U1"}});
    });

    const auto error = failure(m_api->request("/auth/me", std::nullopt, "GET"));
    QCOMPARE(error ? error->status() : 0, expectedStatus);

    const auto reads = m_service->requests("GET", "/api/auth/me");
    QCOMPARE(reads.size(), statuses.size());
    QCOMPARE(reads.first().header("authorization"), QByteArray("Bearer stale"));
    if (reads.size() == 2)
        QCOMPARE(reads.last().header("authorization"), QByteArray("Bearer fresh"));
    // Each attempt after the first costs one refresh: {401, 200} and {401, 401} give 2 - 1 = 1,
    // while {403} gives 1 - 1 = 0.
    QCOMPARE(m_service->requests("POST", refreshPath).size(), statuses.size() - 1);
}

void ApiTransportTest::missingRefreshTokenIsExpired_data() {
    QTest::addColumn<std::optional<QByteArray>>("stored");
    QTest::newRow("no item") << std::optional<QByteArray>();
    QTest::newRow("empty") << std::optional<QByteArray>(QByteArray());
    // The length is given explicitly: four bytes, 0xff, 0xfe, a space and "r". The first two can
    // never occur in UTF-8, so the item exists but cannot be read as text.
    QTest::newRow("not UTF-8") << std::optional<QByteArray>(QByteArray("\xff\xfe r", 4));
}

void ApiTransportTest::missingRefreshTokenIsExpired() {
    QFETCH(std::optional<QByteArray>, stored);
    // The "no item" row writes nothing at all, which keeps an absent item apart from one that is
    // present but empty. Both have to end as expired, before anything is sent.
    if (stored)
        Secrets::write(*stored, QStringLiteral("refresh"));

    const auto error = failure(m_api->request("/auth/me", std::nullopt, "GET"));
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::expired);
    QVERIFY(m_service->requests().isEmpty());
}

void ApiTransportTest::refreshReplyWithoutRefreshTokenKeepsTheOldOne() {
    Secrets::write("r0", QStringLiteral("refresh"));
    // A 200 reply with only an access token is not accepted by halves: t1 is not kept, r0 stays
    // stored and the waiting GET never goes out. Keeping t1 alone would leave a session built from
    // an incomplete reply.
    m_service->on("POST", refreshPath, FakeDudidirService::json(200, QJsonObject{{"token", "t1"}}));

    const auto error = failure(m_api->request("/auth/me", std::nullopt, "GET"));
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::invalid);
    QCOMPARE(error->errorDescription(), QStringLiteral("ORV could not complete sign-in. Please try again."));
    QCOMPARE(storedRefresh(), QByteArray("r0"));
    QVERIFY(!m_api->token());
    QVERIFY(m_service->requests("GET", "/api/auth/me").isEmpty());
}

void ApiTransportTest::refreshWhoseReplyIsLostGoesOutOnce() {
    Secrets::write("r0", QStringLiteral("refresh"));
    m_service->setKeepAlive(true);
    m_service->on("GET", "/api/productions", FakeDudidirService::json(200, QJsonArray{}));
    // The service receives the refresh but the client gets no answer, so it cannot know whether r0
    // was used up. Sending the same token again could spend it twice.
    m_service->on("POST", refreshPath, FakeDudidirService::dropped());

    QVERIFY_THROWS_EXCEPTION(NetworkError, runTask(m_api->request("/productions", std::nullopt, "GET")));
    // Leaves time for a resend to arrive before the requests are counted. Checked straight away, a
    // late second refresh would go unnoticed.
    QTest::qWait(100);
    QCOMPARE(m_service->requests("POST", refreshPath).size(), 1);
    QVERIFY(m_service->requests("GET", "/api/productions").isEmpty());
    QCOMPARE(storedRefresh(), QByteArray("r0"));
    QCOMPARE(m_api->token(), std::nullopt);
}

void ApiTransportTest::acceptedPathsReachTheService_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("servicePath");
    QTest::addColumn<QString>("query");

    QTest::newRow("refresh") << "/auth/refresh"
                             << "/api/auth/refresh"
                             << "";
    // The part after the question mark must arrive as a query and not as part of the path: the
    // service sees the path up to "user-permissions" and, separately, "productionId=P1".
    QTest::newRow("query") << "/role-permissions/user-permissions?productionId=P1"
                           << "/api/role-permissions/user-permissions"
                           << "productionId=P1";
    QTest::newRow("id") << "/auditions/A-17"
                        << "/api/auditions/A-17"
                        << "";
}

void ApiTransportTest::acceptedPathsReachTheService() {
    QFETCH(QString, path);
    QFETCH(QString, servicePath);
    QFETCH(QString, query);
    m_api->acceptTokens(tokens("t", "r"));
    m_service->on("GET", servicePath, FakeDudidirService::json(200, QJsonObject{}));

    runTask(m_api->request(path, std::nullopt, "GET"));
    QCOMPARE(m_service->requests().size(), 1);
    QCOMPARE(m_service->requests().first().path, servicePath);
    QCOMPARE(m_service->requests().first().query.toString(), query);
    // Compares the address the client asked for, as the transport recorded it, so the host and the
    // /api prefix are checked as well as the path the service saw.
    QCOMPARE(m_network->originalUrls().first(), QUrl("https://api.orvanel.example/api" + path));
}

void ApiTransportTest::refusedPathsAreNeverSent_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("parent") << "/a/../b";
    // Two dots in a row are refused wherever they stand, even inside a file name where they would
    // not climb a directory. The rule is stricter than a check on whole path segments.
    QTest::newRow("dots anywhere") << "/files/x..pdf";
    QTest::newRow("network path") << "//host/x";
    QTest::newRow("relative") << "a";
    QTest::newRow("empty") << "";
    QTest::newRow("backslash") << "/x\\y";
    // QUrl would turn these into literal dot segments on the wire.
    QTest::newRow("encoded parent") << "/%2e%2e/x";
    QTest::newRow("encoded parent inside") << "/auditions/.%2E/admin";
}

void ApiTransportTest::refusedPathsAreNeverSent() {
    QFETCH(QString, path);
    // With tokens in place the refusal can only come from the path. Otherwise a missing refresh
    // token could end the call first, with expired in place of scope.
    m_api->acceptTokens(tokens("t", "r"));

    const auto error = failure(m_api->request(path, std::nullopt, "GET"));
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::scope);
    // Calls without a token go through the same path rule, so it cannot be avoided by choosing the
    // other entry point.
    const auto anonymousError = failure(m_api->anonymous(path, {}));
    QVERIFY(anonymousError);
    QCOMPARE(anonymousError->kind(), DudidirError::Kind::scope);
    QVERIFY(m_service->requests().isEmpty());
}

void ApiTransportTest::emptyProductionIsScope() {
    m_api->acceptTokens(tokens("t", "r"));
    // QString() makes an optional that holds an empty string, which is not the same as
    // std::nullopt. Nullopt means the call has no production and sends no header for one; an empty
    // id is an error and stops the call before it is sent.
    const auto error = failure(m_api->request("/auth/me", QString(), "GET"));
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::scope);
    QVERIFY(m_service->requests().isEmpty());
}

void ApiTransportTest::headers() {
    m_api->acceptTokens(tokens("t1", "r1"));
    const auto ok = FakeDudidirService::json(200, QJsonObject{});
    m_service->on("PUT", "/api/auditions/A1/feedback", ok);
    m_service->on("GET", "/api/auth/me", ok);
    m_service->on("POST", "/api/webauthn/authenticate/complete", ok);
    m_service->on("POST", "/api/auth/login", ok);
    // Each call finishes before the next begins, so the log below can be read by index in this
    // same order.
    runTask(
        m_api->request("/auditions/A1/feedback", QStringLiteral("P1"), "PUT", QJsonObject{{"rating", 4}}));
    runTask(m_api->request("/auth/me", std::nullopt, "GET"));
    runTask(m_api->anonymous("/webauthn/authenticate/complete", QJsonObject{{"id", "k"}}));
    runTask(m_api->anonymous("/auth/login", QJsonObject{{"email", "a@b.example"}}));

    const auto log = m_service->requests();
    QCOMPARE(log.size(), 4);

    // A call with a production and a body carries the most headers. The body is compact JSON,
    // without spaces or a line end, because it is compared byte by byte.
    const auto &write = log[0];
    QCOMPARE(write.method, QByteArray("PUT"));
    QCOMPARE(write.header("accept"), QByteArray("application/json"));
    QCOMPARE(write.header("authorization"), QByteArray("Bearer t1"));
    QCOMPARE(write.header("x-production-id"), QByteArray("P1"));
    QCOMPARE(write.header("content-type"), QByteArray("application/json"));
    QCOMPARE(write.body, QByteArray(R"({"rating":4})"));
    QVERIFY(!write.hasHeader("origin"));

    const auto &read = log[1];
    QCOMPARE(read.method, QByteArray("GET"));
    // Without a production or a body, the matching headers are left out altogether and not sent
    // empty.
    QVERIFY(!read.hasHeader("x-production-id"));
    QVERIFY(!read.hasHeader("content-type"));
    QVERIFY(read.body.isEmpty());

    const auto &passkey = log[2];
    QCOMPARE(passkey.method, QByteArray("POST"));
    // Among these four calls only the webauthn one carries an origin; the plain login below goes
    // through the same anonymous() and has none. Neither carries the bearer token, although the
    // client holds t1 at that point.
    QCOMPARE(passkey.header("origin"), QByteArray("https://app.orvanel.example"));
    QVERIFY(!passkey.hasHeader("authorization"));
    QCOMPARE(passkey.json(), QJsonObject({{"id", "k"}}));

    const auto &login = log[3];
    QVERIFY(!login.hasHeader("origin"));
    QVERIFY(!login.hasHeader("authorization"));
    QCOMPARE(login.header("content-type"), QByteArray("application/json"));
}

void ApiTransportTest::cookiesAreNeitherStoredNorSent() {
    Reply withCookie = FakeDudidirService::json(200, QJsonObject{});
    withCookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")));
    m_service->on("POST", "/api/auth/login", withCookie);

    // The first call receives the cookie and the second would return it if it had been stored. The
    // cookie's path covers the whole host, so its absence is not a matter of scope.
    runTask(m_api->anonymous("/auth/login", {}));
    runTask(m_api->anonymous("/auth/login", {}));
    QCOMPARE(m_service->requests().size(), 2);
    QVERIFY(!m_service->requests().last().hasHeader("cookie"));
}

void ApiTransportTest::refusals_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    // The rows fix the order in which words are chosen: a non-empty text in "message", then a text
    // in "error", then a general sentence with the status. Values of another type count as
    // missing, so a list in "message" falls through to "error".
    QTest::newRow("message") << 403 << QByteArray(R"({"message":"No access","error":"Forbidden"})")
                             << "No access";
    QTest::newRow("empty message, error")
        << 400 << QByteArray(R"({"message":"","error":"Bad date"})") << "Bad date";
    QTest::newRow("message is a list")
        << 422 << QByteArray(R"({"message":["a","b"],"error":"Invalid input"})") << "Invalid input";
    QTest::newRow("numbers are not text")
        << 409 << QByteArray(R"({"message":7,"error":8})") << "ORV refused this request (409).";
    QTest::newRow("list body") << 404 << QByteArray(R"(["gone"])") << "ORV refused this request (404).";
    QTest::newRow("html") << 500 << QByteArray("<html><body>Bad gateway</body></html>")
                          << "ORV refused this request (500).";
    QTest::newRow("empty") << 503 << QByteArray() << "ORV refused this request (503).";

    // 601 user-perceived characters of two code points each: the cut counts characters, not code units.
    const QString accented = QStringLiteral("e\u0301");
    const QString long601 = accented.repeated(601);
    // The input is 601 × 2 = 1202 code units and the expected text 600 × 2 = 1200. A cut at 600
    // code units would leave only 300 characters.
    QTest::newRow("601 characters") << 400 << QJsonDocument(QJsonObject{{"message", long601}}).toJson()
                                    << accented.repeated(600);
    // A long refusal is read on a worker thread, and its words still reach the caller.
    QTest::newRow("long refusal") << 422
                                  << QJsonDocument(QJsonObject{{"message", "Too many rows"},
                                                               {"rows", QString(DudidirAPI::longReply, 'x')}})
                                         .toJson()
                                  << "Too many rows";
}

void ApiTransportTest::refusals() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    // Every body is labelled as JSON, the HTML and the empty one too, so the fallback sentence
    // must come from failing to read the body and not from its content type.
    m_service->on("POST", "/api/auth/login", FakeDudidirService::raw(status, body, "application/json"));
    m_service->on("GET", "/api/auth/me", FakeDudidirService::raw(status, body, "application/json"));
    // The token lets the GET go out without a refresh. No row uses 401, since that status would
    // make request() refresh and retry where anonymous() would not.
    m_api->acceptTokens(tokens("t", "r"));

    const auto anonymousError = failure(m_api->anonymous("/auth/login", {}));
    QVERIFY(anonymousError);
    QCOMPARE(anonymousError->kind(), DudidirError::Kind::refused);
    QCOMPARE(anonymousError->status(), status);
    QCOMPARE(anonymousError->errorDescription(), message);

    const auto error = failure(m_api->request("/auth/me", std::nullopt, "GET"));
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::refused);
    QCOMPARE(error->status(), status);
    QCOMPARE(error->errorDescription(), message);
}

void ApiTransportTest::redirectIsARefusalAndNotFollowed() {
    m_service->on("GET", "/api/auth/me",
                  FakeDudidirService::redirect(302, "https://api.orvanel.example/api/moved"));
    // The target exists and answers 200, so a client that followed the redirect would succeed and
    // failure() would return nothing, instead of failing for some unrelated reason.
    m_service->on("GET", "/api/moved", FakeDudidirService::json(200, QJsonObject{{"id", "U1"}}));
    m_api->acceptTokens(tokens("t", "r"));

    const auto error = failure(m_api->request("/auth/me", std::nullopt, "GET"));
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::refused);
    QCOMPARE(error->status(), 302);
    QCOMPARE(error->errorDescription(), QStringLiteral("ORV refused this request (302)."));
    // A followed redirect would belong to the same call: it would have been asked for before the call ended.
    QVERIFY(m_network->isIdle());
    QCOMPARE(m_network->originalUrls().size(), 1);
    QCOMPARE(m_service->requests().size(), 1);
}

void ApiTransportTest::successfulBodies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonValue>("value");

    // A success status with no usable JSON is not an error: an empty body, HTML and a bare number
    // all read as an empty object. Callers therefore can't tell these apart from a real "{}".
    QTest::newRow("204") << 204 << QByteArray() << QJsonValue(QJsonObject());
    QTest::newRow("html") << 200 << QByteArray("<html></html>") << QJsonValue(QJsonObject());
    QTest::newRow("bare number") << 200 << QByteArray("42") << QJsonValue(QJsonObject());
    QTest::newRow("object") << 201 << QByteArray(R"({"id":"X"})") << QJsonValue(QJsonObject{{"id", "X"}});
    QTest::newRow("list") << 200 << QByteArray(R"([{"id":"X"}])")
                          << QJsonValue(QJsonArray{QJsonObject{{"id", "X"}}});
    // Long enough to be read on a worker thread.
    QJsonArray rows;
    for (int i = 0; rows.size() * 24 < DudidirAPI::longReply; ++i)
        rows.append(QJsonObject{{"id", QStringLiteral("audition-%1").arg(i)}});
    QTest::newRow("long list") << 200 << QJsonDocument(rows).toJson(QJsonDocument::Compact)
                               << QJsonValue(rows);
}

void ApiTransportTest::successfulBodies() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QJsonValue, value);
    // The label is text/html for every row, including the JSON ones, so the value has to be
    // decided by the body alone.
    m_service->on("GET", "/api/x", FakeDudidirService::raw(status, body, "text/html"));
    m_service->on("POST", "/api/x", FakeDudidirService::raw(status, body, "text/html"));
    m_api->acceptTokens(tokens("t", "r"));

    // request() hands on objects and lists alike. For the "list" row it returns the array, while
    // anonymous() below turns the same body into an empty object.
    QCOMPARE(runTask(m_api->request("/x", std::nullopt, "GET")), value);
    // Whatever is not an object reads as the empty object for the calls without a token.
    QCOMPARE(runTask(m_api->anonymous("/x", {})), value.isObject() ? value.toObject() : QJsonObject());
}

void ApiTransportTest::resetEndsWaitingRequest() {
    m_api->acceptTokens(tokens("t", "r"));
    m_api->setOwnerId(QStringLiteral("U1"));
    // The reply is never released, so the task can only end because of the reset.
    m_service->on("GET", "/api/auth/me", held(FakeDudidirService::json(200, QJsonObject{{"id", "U1"}})));

    auto pending = m_api->request("/auth/me", std::nullopt, "GET");
    // Waits until the service has the request, so that the reset meets a call already waiting for
    // its reply and not one still to be sent.
    QTRY_COMPARE(m_service->requests().size(), 1);
    const int epoch = m_api->epoch();
    m_api->reset();

    const auto error = failure(std::move(pending));
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::changed);
    // A reset moves the epoch on by exactly one, so a value read earlier no longer matches the
    // session.
    QCOMPARE(m_api->epoch(), epoch + 1);
    QVERIFY(!m_api->token());
    QVERIFY(!m_api->ownerId());
    QCOMPARE(storedRefresh(), QByteArray("r")); // the keyring is the caller's to clear
}

void ApiTransportTest::resetDuringRefreshEndsEveryWaiterAndStartsAfresh() {
    Secrets::write("r0", QStringLiteral("refresh"));
    int refreshes = 0;
    m_service->on("POST", refreshPath, [&](const FakeDudidirService::Request &) {
        ++refreshes;
        // The access token is numbered by refresh, t1 for the first and t2 for the second, so the
        // final checks show which refresh the client used. Both replies carry the same refresh
        // token.
        Reply reply = FakeDudidirService::json(200, tokens("t" + QString::number(refreshes), "r1"));
        // The first refresh is still under way when the session is reset.
        return refreshes == 1 ? held(reply) : reply;
    });

    m_service->on("GET", "/api/auth/me", FakeDudidirService::json(200, QJsonObject{}));

    auto first = m_api->request("/auth/me", std::nullopt, "GET");
    auto second = m_api->request("/auth/me", std::nullopt, "GET");
    // Two callers but one request: both are waiting on the same refresh when the reset comes.
    QTRY_COMPARE(m_service->requests().size(), 1);
    m_api->reset();

    // Started after the reset but before the two old tasks are collected. It must not join the
    // held refresh, or it would end as changed with them; it starts a second one from the stored
    // token.
    auto third = m_api->request("/auth/me", std::nullopt, "GET");
    for (auto *task : {&first, &second}) {
        const auto error = failure(std::move(*task));
        QVERIFY(error);
        QCOMPARE(error->kind(), DudidirError::Kind::changed);
    }
    QVERIFY(!failure(std::move(third)));
    QCOMPARE(refreshes, 2);
    QCOMPARE(m_api->token(), QStringLiteral("t2"));
    // The single read belongs to the third request. The first two ended before they had a token,
    // so their reads were never sent.
    QCOMPARE(m_service->requests("GET", "/api/auth/me").size(), 1);
    QCOMPARE(m_service->requests("GET", "/api/auth/me").first().header("authorization"),
             QByteArray("Bearer t2"));
}

void ApiTransportTest::resetBeforeABodyGoesOut_data() {
    QTest::addColumn<bool>("withToken");
    QTest::newRow("without a token") << false;
    QTest::newRow("with a token") << true;
}

void ApiTransportTest::resetBeforeABodyGoesOut() {
    QFETCH(bool, withToken);
    // A token in place lets the request() branch go straight to its POST. Without it the reset
    // would interrupt a refresh, and the body under test would play no part.
    m_api->acceptTokens(tokens("t", "r"));
    m_service->on("POST", "/api/x", FakeDudidirService::json(200, QJsonObject{}));

    // Reset before the event loop has started sending: the request still reads its body then.
    std::optional<DudidirError> error;
    if (withToken) {
        auto pending = m_api->request("/x", std::nullopt, "POST", QJsonObject{{"a", 1}});
        m_api->reset();
        error = failure(std::move(pending));
    } else {
        auto pending = m_api->anonymous("/x", QJsonObject{{"a", 1}});
        m_api->reset();
        error = failure(std::move(pending));
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::changed);
    QVERIFY(handlePostedEvents());
}

void ApiTransportTest::timeoutsAsStated() {
    // A connection may take 25 s to be made, each of our requests waits 60 s for more data, and the whole
    // exchange may take 600 s.
    using namespace std::chrono_literals;
    // prepare() only builds the request, so the limits are checked without waiting for them. The
    // client is the one from init(), made with the default time-outs.
    const HttpRequest request = m_api->prepare(DudidirAPI::base());
    QCOMPARE(request.connectTimeout, 25'000ms);
    QCOMPARE(request.idleTimeout, 60'000ms);
    QCOMPARE(request.totalTimeout, 600'000ms);
}

void ApiTransportTest::stalledReplyTimesOut() {
    using namespace std::chrono_literals;
    // The total limit is far above the other two, so a time-out after about 200 ms comes from the
    // silence and not from the length of the exchange.
    makeClient({.idle = 200ms, .request = 200ms, .total = 10s});
    m_api->acceptTokens(tokens("t", "r"));
    m_service->on("GET", "/api/auth/me", held(FakeDudidirService::json(200, QJsonObject{})));

    try {
        runTask(m_api->request("/auth/me", std::nullopt, "GET"));
        QFAIL("A stalled reply must time out.");
    } catch (const NetworkError &error) {
        QCOMPARE(error.kind(), NetworkError::Kind::timeout);
        // A time-out must not look like a cancelled call, so that callers can tell the two apart.
        QVERIFY(!error.cancelled());
    }
}

void ApiTransportTest::tricklingReplyHitsTheTotalTimeout() {
    using namespace std::chrono_literals;
    // The limits are the other way round from the stalled case: chunks come 50 ms apart, well
    // within 10 s, so waiting for more data never runs out and only the 500 ms total can end the
    // call.
    makeClient({.idle = 10s, .request = 10s, .total = 500ms});
    m_api->acceptTokens(tokens("t", "r"));
    Reply trickle;
    trickle.headers = {{"Content-Type", "application/json"}};
    // Forty spaces at 50 ms each take about 2 s before "{}" arrives, four times the total limit.
    // Leading spaces are valid JSON, so the reply would be a success if it were allowed to finish.
    trickle.chunks = QList<QByteArray>(40, " ");
    trickle.chunks.append("{}");
    trickle.chunkIntervalMs = 50;
    m_service->on("GET", "/api/auth/me", trickle);

    try {
        runTask(m_api->request("/auth/me", std::nullopt, "GET"));
        QFAIL("A reply that keeps trickling must stop at the total time-out.");
    } catch (const NetworkError &error) {
        QCOMPARE(error.kind(), NetworkError::Kind::timeout);
    }
}

void ApiTransportTest::acceptTokens_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("message"); // empty: accepted

    QTest::newRow("both") << tokens("t1", "r1") << "";
    // An empty refresh token counts as missing. A "message" in the reply takes the place of the
    // general sentence, as the next row shows, and numbers are not converted to text.
    QTest::newRow("empty refresh token")
        << tokens("t1", "") << "ORV could not complete sign-in. Please try again.";
    QTest::newRow("missing refresh token, message")
        << QJsonObject{{"token", "t1"}, {"message", "Account locked"}} << "Account locked";
    QTest::newRow("numeric tokens") << QJsonObject{{"token", 1}, {"refreshToken", 2}}
                                    << "ORV could not complete sign-in. Please try again.";
    // Unlike a refusal, a 2xx reply without tokens hands its message on whole.
    QTest::newRow("700-character message")
        << QJsonObject{{"message", QString(700, QLatin1Char('m'))}} << QString(700, QLatin1Char('m'));
}

void ApiTransportTest::acceptTokens() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, message);

    try {
        m_api->acceptTokens(reply);
        // Getting here means the tokens were accepted, which is right only for the row without a
        // message. Any other row that fails to throw is caught by this check.
        QVERIFY(message.isEmpty());
        QCOMPARE(m_api->token(), QStringLiteral("t1"));
        QCOMPARE(storedRefresh(), QByteArray("r1"));
    } catch (const DudidirError &error) {
        QCOMPARE(error.kind(), DudidirError::Kind::invalid);
        QCOMPARE(error.errorDescription(), message);
        // A rejected reply leaves no trace: neither half of the pair is kept, even when the access
        // token itself was usable.
        QVERIFY(!m_api->token());
        QVERIFY(m_keyring->items().isEmpty());
    }

    // A keyring that fails keeps the access token out too.
    m_api->reset();
    // The reset above has dropped t1 from the accepted row, so the last check can only see a token
    // left by this failing call. Keeping t2 without a stored r2 would give a session that could
    // not be renewed.
    m_keyring->failWith(1);
    QVERIFY_THROWS_EXCEPTION(std::exception, m_api->acceptTokens(tokens("t2", "r2")));
    QVERIFY(!m_api->token());
}

// The guiless main creates a QCoreApplication, which supplies the event loop the tasks need
// without a display. The moc file has to be included below because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(ApiTransportTest)
#include "tst_api_transport.moc"
