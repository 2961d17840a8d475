/*
 * Runs DudidirAPI's admission against a fake service behind a loopback transport, so each test
 * sets the server's answers and then checks both the result and the requests that were made. An
 * admission reads the account, then the productions, drops or accepts some from the list alone and
 * probes the others, first for their dates and then for the user's rights. Portrait and logos are
 * fetched along with it. Each test sets its replies before it runs the admission, because the
 * fixture starts with one valid account and no productions.
 */
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"
#include "MemorySecrets.h"
#include "Secrets.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using Reply = FakeDudidirService::Reply;
using Request = FakeDudidirService::Request;

namespace {

const QString mePath = QStringLiteral("/api/auth/me");
const QString productionsPath = QStringLiteral("/api/productions");
const QString datesPath = QStringLiteral("/api/session-sheets/dates");
const QString rightsPath = QStringLiteral("/api/role-permissions/user-permissions");
const QString otherHost = QStringLiteral("images.media-provider.example");
// Unlike otherHost, which init() routes to the main service, this host is routed only by
// photoLimits(), to a service of its own.
const QString imageHost = QStringLiteral("portraits.media-provider.example");

QJsonObject user(const QString &id = QStringLiteral("U1")) {
    return QJsonObject{{"id", id}, {"email", "casting@example.com"}, {"firstName", "Ada"}};
}

// The default empty permission list leaves the decision to the probes; a test that wants a
// production decided without requests passes the permissions here.
QJsonObject item(const QString &id, const QString &name, const QJsonValue &permissions = QJsonArray()) {
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"permissions", permissions},
                       {"organization", QJsonObject{{"name", "Org " + name}}}};
}

// A PNG of the given pixel size, padded with trailing zeros to `size` bytes when asked.
QByteArray png(int width = 40, int height = 30, qsizetype size = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray bytes = buffer.data();
    // Bytes after a PNG's end do not keep it from being decoded, so the padding changes the size
    // of the transfer and not the picture.
    if (size > bytes.size())
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Runs the admission to its end and turns a thrown DudidirError into a value; nullopt means that
// it succeeded. Exceptions of another type pass through and fail the test.
std::optional<DudidirError> failure(QCoro::Task<DudidirAPI::Admission> task) {
    try {
        runTask(std::move(task));
    } catch (const DudidirError &error) {
        return error;
    }
    return std::nullopt;
}

QStringList ids(const QList<Production> &productions) {
    QStringList found;
    // An editable production gets a star, so one list comparison checks order, selection and
    // rights together: "P1*" is editable, "P1" read-only.
    for (const Production &production : productions)
        found.append(production.id + (production.canEdit ? QStringLiteral("*") : QString()));
    return found;
}

// The production ids that were probed, in the order the probes arrived.
QStringList probed(const FakeDudidirService &service, const QString &path) {
    QStringList found;
    for (const Request &request : service.requests("GET", path))
        found.append(QString::fromUtf8(request.header("x-production-id")));
    return found;
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and around every row of a
// data-driven one, so no replies, request logs or owner carry over from one case to the next.
class AdmissionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decidesInGroupsOfFour();
    void skipRules();
    void probes_data();
    void probes();
    void sortsByCodePoints();
    void userObject_data();
    void userObject();
    void ownerMustStayTheSame();
    void resetEndsAdmission();
    void failedGroupAsksNothingMore();

    void portraitAndLogos();
    void failedProductionStillWaitsForThePortrait();
    void photoLimits_data();
    void photoLimits();

private:
    QCoro::Task<DudidirAPI::Admission> admit() { return m_api->admit(); }
    void answerProductions(const QJsonArray &list) {
        m_service->on("GET", productionsPath, FakeDudidirService::json(200, list));
    }

    // Declared in the order of their dependence: the transport refers to the service and the API
    // points to the transport, so destruction in reverse order never leaves a user without what it
    // uses.
    std::shared_ptr<MemorySecrets> m_secrets;
    std::unique_ptr<FakeDudidirService> m_service;
    std::unique_ptr<LoopbackTransport> m_network;
    std::unique_ptr<DudidirAPI> m_api;
};

// The secrets backend is in place before the API is made and given its tokens, so the test works
// on secrets in memory.
void AdmissionTest::init() {
    m_secrets = std::make_shared<MemorySecrets>();
    Secrets::setBackend(m_secrets);
    m_service = std::make_unique<FakeDudidirService>();
    m_network = std::make_unique<LoopbackTransport>(*m_service);
    m_network->routeHost(otherHost);
    m_api = std::make_unique<DudidirAPI>(m_network.get());
    // The access token set here is the one portraitAndLogos() expects to find in the authorization
    // header.
    m_api->acceptTokens(QJsonObject{{"token", "token-1"}, {"refreshToken", "refresh-1"}});
    // Defaults that let an admission succeed with an empty list. Tests register the same path
    // again to replace them.
    m_service->on("GET", mePath, FakeDudidirService::json(200, user()));
    answerProductions({});
}

// Takes things down from the user to the used: the API before its transport, the transport before
// the service it delivers to.
void AdmissionTest::cleanup() {
    m_api.reset();
    m_network.reset();
    m_service.reset();
    Secrets::setBackend(nullptr);
}

void AdmissionTest::decidesInGroupsOfFour() {
    QJsonArray list;
    // Nine productions make two full groups of four and a last group of one, so the limit and the
    // remainder are both covered.
    for (int i = 1; i <= 9; ++i)
        list.append(item(QStringLiteral("P%1").arg(i), QStringLiteral("Show %1").arg(i)));
    answerProductions(list);
    // Slow probes, so that a production decided outside its group would show as a fifth one in flight.
    Reply slowDates = FakeDudidirService::json(200, QJsonArray());
    slowDates.delayMs = 150;
    m_service->on("GET", datesPath, slowDates);
    m_service->on("GET", rightsPath, FakeDudidirService::json(200, QJsonObject{{"role", "VIEWER"}}));

    const DudidirAPI::Admission admission = runTask(admit());
    QCOMPARE(admission.productions.size(), 9);
    // Exactly four: more would break the group limit, fewer would mean that a group's probes do
    // not run side by side.
    QCOMPARE(m_service->peakInFlight(), 4);

    // Every request of a group has arrived before the first request of the next group.
    const QList<Request> log = m_service->requests();
    // The digits after the P give the group: P4 gives (4 - 1) / 4 + 1 = 1 and P5 gives (5 - 1) / 4
    // + 1 = 2. A request without a production header reads as number 0 and is left out below.
    const auto groupOf = [](const Request &request) {
        const int number = QString::fromUtf8(request.header("x-production-id")).mid(1).toInt();
        return number == 0 ? 0 : (number - 1) / 4 + 1;
    };
    int group = 0;
    QList<int> groups;
    for (const Request &request : log) {
        if (groupOf(request) == 0)
            continue;
        // The group number may stay or rise from one request to the next; a fall means that a
        // later group started too early.
        QVERIFY2(groupOf(request) >= group, qPrintable(request.path));
        group = groupOf(request);
        groups.append(group);
    }
    // Each production costs two requests, one for dates and one for rights: eight for P1 to P4,
    // eight for P5 to P8 and two for P9.
    QCOMPARE(groups, (QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3}));
}

// The rules that need no request come first. An id must be a non-empty string that does not start
// with "marketplace". The two flags count only as real booleans, so the text "false" leaves a
// production in. A permission to edit without one to view does not admit. A permission list with a
// non-string in it, or a value that is no list, counts as no permissions at all and leads to
// probes.
void AdmissionTest::skipRules() {
    answerProductions({
        item("", "empty id"),
        QJsonObject{{"name", "no id"}},
        QJsonObject{{"id", 7}, {"name", "numeric id"}},
        item("marketplace-1", "market", QJsonArray{"CAN_VIEW_DUDIDIR"}),
        item("marketplaceX", "market glued"),
        QJsonObject{{"id", "inactive"}, {"name", "n"}, {"isActive", false}},
        QJsonObject{{"id", "archived"}, {"name", "n"}, {"isArchived", true}},
        QJsonObject{{"id", "active-text"}, {"name", "n"}, {"isActive", "false"}, {"isArchived", "true"}},
        QJsonObject{{"id", "current"}, {"name", "n"}, {"isActive", true}, {"isArchived", false}},
        item("edit-only", "n", QJsonArray{"CAN_EDIT_DUDIDIR"}),
        item("view", "n", QJsonArray{"CAN_VIEW_DUDIDIR"}),
        item("view-edit", "n", QJsonArray{"CAN_EDIT_DUDIDIR", "CAN_VIEW_DUDIDIR"}),
        item("mixed-list", "n", QJsonArray{1, "CAN_VIEW_DUDIDIR"}),
        item("not-a-list", "n", QJsonObject{{"CAN_VIEW_DUDIDIR", true}}),
    });
    m_service->on("GET", datesPath, FakeDudidirService::json(200, QJsonArray()));
    // Whatever is probed becomes editable, so "mixed-list*" shows that its view permission was not
    // taken at face value, which would have made it read-only, as "view" is.
    m_service->on("GET", rightsPath, FakeDudidirService::json(200, QJsonObject{{"role", "ADMIN"}}));

    const DudidirAPI::Admission admission = runTask(admit());
    // The admitted productions share the name "n", so this also shows that equal names keep the
    // order of the server's list.
    QCOMPARE(ids(admission.productions),
             (QStringList{"active-text*", "current*", "view", "view-edit*", "mixed-list*", "not-a-list*"}));
    // Explicit permissions decide without a request; only items without any are probed.
    const QStringList expectedProbes{"active-text", "current", "mixed-list", "not-a-list"};
    QCOMPARE(probed(*m_service, datesPath), expectedProbes);
    QCOMPARE(probed(*m_service, rightsPath), expectedProbes);
    QCOMPARE(m_service->requests("GET", rightsPath).first().query.queryItemValue("productionId"),
             QStringLiteral("active-text"));
}

// The dates probe decides whether a production is seen at all, the rights probe only whether it
// may be edited. A 400, 403 or 404 is an answer about that one production; the other error
// statuses here end the whole admission.
void AdmissionTest::probes_data() {
    QTest::addColumn<Reply>("dates");
    QTest::addColumn<Reply>("rights");
    // "skipped", "read-only", "editable", or the status the whole admission fails with.
    QTest::addColumn<QString>("expected");

    const Reply ok = FakeDudidirService::json(200, QJsonArray());
    const auto refused = [](int status) {
        return FakeDudidirService::json(status, QJsonObject{{"message", "no"}});
    };
    const auto rights = [](const QJsonObject &object) { return FakeDudidirService::json(200, object); };

    // The rights reply would make the production editable, so a skip can only come from the dates
    // probe.
    for (int status : {400, 403, 404})
        QTest::addRow("dates %d", status) << refused(status) << rights({{"role", "ADMIN"}}) << "skipped";
    QTest::newRow("dates 500") << refused(500) << rights({{"role", "ADMIN"}}) << "500";
    QTest::newRow("dates 409") << refused(409) << rights({{"role", "ADMIN"}}) << "409";
    QTest::newRow("SUPER_ADMIN") << ok << rights({{"role", "SUPER_ADMIN"}}) << "editable";
    QTest::newRow("ADMIN") << ok << rights({{"role", "ADMIN"}}) << "editable";
    // Role names are compared with their case: "admin" gives no right to edit.
    QTest::newRow("admin in lower case") << ok << rights({{"role", "admin"}}) << "read-only";
    QTest::newRow("edit permission") << ok
                                     << rights({{"role", "VIEWER"},
                                                {"productionPermissions", QJsonArray{"CAN_EDIT_DUDIDIR"}}})
                                     << "editable";
    QTest::newRow("view permission only")
        << ok << rights({{"productionPermissions", QJsonArray{"CAN_VIEW_DUDIDIR"}}}) << "read-only";
    // Even an empty permission list leaves the production readable, because its dates could be
    // read.
    QTest::newRow("no view permission")
        << ok << rights({{"productionPermissions", QJsonArray()}}) << "read-only";
    // Refused rights cost only the editing; the production was already admitted by its dates.
    for (int status : {400, 403, 404})
        QTest::addRow("rights %d", status) << ok << refused(status) << "read-only";
    QTest::newRow("rights 500") << ok << refused(500) << "500";
}

void AdmissionTest::probes() {
    QFETCH(Reply, dates);
    QFETCH(Reply, rights);
    QFETCH(QString, expected);
    // P2 has its view permission in the list and is not probed. It shows that skipping P1 leaves
    // the others in place, and it comes first in the result because "Other" sorts before "Show".
    answerProductions({item("P1", "Show"), item("P2", "Other", QJsonArray{"CAN_VIEW_DUDIDIR"})});
    m_service->on("GET", datesPath, dates);
    m_service->on("GET", rightsPath, rights);

    // toInt() gives 0 for a word such as "skipped", so only the rows that name a status, such as
    // "500", take the failing branch.
    const std::optional<int> failingStatus =
        expected.toInt() > 0 ? std::optional<int>(expected.toInt()) : std::nullopt;
    if (failingStatus) {
        const std::optional<DudidirError> error = failure(admit());
        QVERIFY(error);
        QCOMPARE(error->kind(), DudidirError::Kind::refused);
        QCOMPARE(error->status(), *failingStatus);
        // A failed admission records no owner.
        QCOMPARE(m_api->ownerId(), std::nullopt);
        return;
    }
    const DudidirAPI::Admission admission = runTask(admit());
    const QStringList expectedIds = expected == "skipped"     ? QStringList{"P2"}
                                    : expected == "read-only" ? QStringList{"P2", "P1"}
                                                              : QStringList{"P2", "P1*"};
    QCOMPARE(ids(admission.productions), expectedIds);
    // Each probe names the production it asks about.
    for (const Request &request : m_service->requests())
        if (request.path == datesPath || request.path == rightsPath)
            QCOMPARE(request.header("x-production-id"), QByteArray("P1"));
}

void AdmissionTest::sortsByCodePoints() {
    // U+1F600 is stored as surrogates, which compare below U+FF21 as UTF-16 units but not as code points.
    const QStringList names{"b", "B", "a", "é", "Z", "b", "\U0001F600", "\uFF21"};
    QJsonArray list;
    // The id keeps the position in the input, which tells the two productions named "b" apart
    // after sorting: P0 and P5.
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append(item(QStringLiteral("P%1").arg(i), names.at(i), QJsonArray{"CAN_VIEW_DUDIDIR"}));
    answerProductions(list);

    const DudidirAPI::Admission admission = runTask(admit());
    QStringList sorted;
    for (const Production &production : admission.productions)
        sorted.append(production.name + "/" + production.id);
    // U+1F600 begins with the unit D83D, which is below FF21, so a plain QString comparison would
    // put P6 before P7. Upper case comes before lower case, "é" comes after "b", and the equal
    // names stay in input order.
    QCOMPARE(sorted,
             (QStringList{"B/P1", "Z/P4", "a/P2", "b/P0", "b/P5", "é/P3", "\uFF21/P7", "\U0001F600/P6"}));
    QCOMPARE(admission.productions.first().organization, QStringLiteral("Org B"));
}

void AdmissionTest::userObject_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("expected"); // the owner id, or the sentence thrown
    QTest::addColumn<QString>("firstName");

    const QString unverified = QStringLiteral("ORV could not verify this account.");
    QTest::newRow("top level") << user("U1") << "U1"
                               << "Ada";
    // A filled user member wins over the fields around it, for the id as well as the name: U2 and
    // Ada, not outer and Bo.
    QTest::newRow("user member") << QJsonObject{{"user", user("U2")}, {"id", "outer"}, {"firstName", "Bo"}}
                                 << "U2"
                                 << "Ada";
    // An empty user object counts as absent, so the outer fields are used.
    QTest::newRow("empty user member falls back")
        << QJsonObject{{"user", QJsonObject()}, {"id", "U3"}, {"email", "a@example.com"}, {"firstName", "Bo"}}
        << "U3"
        << "Bo";
    // An empty email fails just as a missing one does, and a numeric id is not turned into text.
    QTest::newRow("no email") << QJsonObject{{"id", "U1"}, {"email", ""}} << unverified << "";
    QTest::newRow("numeric id") << QJsonObject{{"id", 12}, {"email", "a@example.com"}} << unverified << "";
    QTest::newRow("nothing") << QJsonObject() << unverified << "";
}

void AdmissionTest::userObject() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, expected);
    QFETCH(QString, firstName);
    m_service->on("GET", mePath, FakeDudidirService::json(200, reply));

    std::optional<DudidirAPI::Admission> admission;
    try {
        admission = runTask(admit());
    } catch (const DudidirError &error) {
        QCOMPARE(error.errorDescription(), expected);
        // The account is checked before anything else is asked for, so a rejected one causes no
        // productions request.
        QVERIFY(m_service->requests("GET", productionsPath).isEmpty());
        return;
    }
    // Also catches a row that should have failed: its expected sentence cannot equal an owner id.
    QCOMPARE(admission->ownerId, expected);
    QCOMPARE(m_api->ownerId(), std::optional(expected));
    QCOMPARE(admission->profile.firstName, firstName);
}

void AdmissionTest::ownerMustStayTheSame() {
    runTask(admit());
    QCOMPARE(m_api->ownerId(), std::optional<QString>("U1"));
    // A second admission of the same account is allowed; an exception here would fail the test.
    runTask(admit());

    m_service->on("GET", mePath, FakeDudidirService::json(200, user("U2")));
    const std::optional<DudidirError> error = failure(admit());
    QVERIFY(error);
    QCOMPARE(error->kind(), DudidirError::Kind::changed);
    // The refused account does not replace the recorded owner, so the API stays bound to U1.
    QCOMPARE(m_api->ownerId(), std::optional<QString>("U1"));
}

void AdmissionTest::resetEndsAdmission() {
    answerProductions({item("P1", "Show")});
    // The session ends while the production is being probed.
    m_service->on("GET", datesPath, [this](const Request &) {
        // The reset waits for the event loop, so it runs after this handler has returned its reply
        // and well before the 200 ms delay ends. With the API as context, the timer is dropped if
        // the API goes first.
        QTimer::singleShot(0, m_api.get(), [this] { m_api->reset(); });
        Reply reply = FakeDudidirService::json(200, QJsonArray());
        reply.delayMs = 200;
        return reply;
    });
    const std::optional<DudidirError> error = failure(admit());
    QVERIFY(error);
    // The admission reports that the session changed, although the dates probe itself was answered
    // with success.
    QCOMPARE(error->kind(), DudidirError::Kind::changed);
    QCOMPARE(m_api->ownerId(), std::nullopt);
}

void AdmissionTest::failedGroupAsksNothingMore() {
    answerProductions({item("P1", "Show"), item("P2", "Other")});
    // P1 fails at once; P2's probe is held until the admission has failed and succeeds then.
    m_service->on("GET", datesPath, [](const Request &request) {
        if (request.header("x-production-id") == "P1")
            return FakeDudidirService::json(500, QJsonObject());
        Reply late = FakeDudidirService::json(200, QJsonArray());
        // A held reply waits for releaseHeld() and not for a time, so the order of the two answers
        // does not depend on the machine's speed.
        late.held = true;
        return late;
    });
    // Rights are answered too, so that a wrongly continued P2 would leave a plain trace: a request
    // in this path's log.
    m_service->on("GET", rightsPath, FakeDudidirService::json(200, QJsonObject{{"role", "ADMIN"}}));

    const std::optional<DudidirError> error = failure(admit());
    QVERIFY(error);
    QCOMPARE(error->status(), 500);
    // P2's probe was sent with P1's, but may reach the service only after P1's failure ended the admission.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->held(), 1, 30'000);
    // P2's success now arrives for an admission that is already over and must not lead to its next
    // step.
    m_service->releaseHeld();
    // Once P2's answer has reached the client, a rights probe for it would have been asked for.
    QTRY_VERIFY_WITH_TIMEOUT(m_network->isIdle(), 30'000);
    QCOMPARE(m_network->originalUrls().size(), 4); // me, productions and the two probes of the dates
    QCOMPARE(m_service->requests("GET", rightsPath).size(), 0);
}

// Three places a logo can come from: a path on the API's own service, another host and localhost.
// The token goes only with requests to the own service, and the localhost logo is left out without
// failing the admission.
void AdmissionTest::portraitAndLogos() {
    m_service->on(
        "GET", mePath,
        FakeDudidirService::json(
            200, QJsonObject{{"id", "U1"}, {"email", "a@example.com"}, {"avatar", "/api/files/avatar.png"}}));
    QJsonObject own = item("P1", "Own", QJsonArray{"CAN_VIEW_DUDIDIR"});
    own["organization"] = QJsonObject{{"name", "Org"}, {"logo", "/uploads/logo.png"}};
    QJsonObject foreign = item("P2", "Foreign", QJsonArray{"CAN_VIEW_DUDIDIR"});
    // init() routes this host to the same fake service, so its request shows up in the same log
    // under /logo.png.
    foreign["organization"] = QJsonObject{{"name", "Org"}, {"logo", "https://" + otherHost + "/logo.png"}};
    QJsonObject local = item("P3", "Local", QJsonArray{"CAN_VIEW_DUDIDIR"});
    local["organization"] = QJsonObject{{"name", "Org"}, {"logo", "https://localhost/logo.png"}};
    answerProductions({own, foreign, local});
    m_service->on("GET", "/api/files/avatar.png", FakeDudidirService::raw(200, png(800, 600), "image/png"));
    m_service->on("GET", "/uploads/logo.png", FakeDudidirService::raw(200, png(), "image/png"));
    m_service->on("GET", "/logo.png", FakeDudidirService::raw(200, png(), "image/png"));

    const DudidirAPI::Admission admission = runTask(admit());
    QVERIFY(admission.profile.photoData);
    const QImage portrait = QImage::fromData(*admission.profile.photoData, "JPEG");
    // The longer side is brought down to 320 and the ratio kept: 800 / 320 = 2.5 and 600 / 2.5 =
    // 240. The PNG sent comes back as JPEG data.
    QCOMPARE(portrait.size(), QSize(320, 240));
    QCOMPARE(admission.productions.size(), 3);
    for (const Production &production : admission.productions)
        QCOMPARE(production.organizationLogo.has_value(), production.id != "P3");

    const Request avatar = m_service->requests("GET", "/api/files/avatar.png").first();
    QCOMPARE(avatar.header("authorization"), QByteArray("Bearer token-1"));
    // The portrait belongs to the user and not to a production, so no production is named; the
    // logo on the own service below names P1.
    QVERIFY(!avatar.hasHeader("x-production-id"));
    const Request ownLogo = m_service->requests("GET", "/uploads/logo.png").first();
    QCOMPARE(ownLogo.header("authorization"), QByteArray("Bearer token-1"));
    QCOMPARE(ownLogo.header("x-production-id"), QByteArray("P1"));
    const Request foreignLogo = m_service->requests("GET", "/logo.png").first();
    QVERIFY(!foreignLogo.hasHeader("authorization"));
    QVERIFY(!foreignLogo.hasHeader("x-production-id"));
    // One service answers for both hosts, so the host header is what shows where the request was
    // addressed.
    QCOMPARE(foreignLogo.header("host"), otherHost.toUtf8());
}

void AdmissionTest::failedProductionStillWaitsForThePortrait() {
    m_service->on(
        "GET", mePath,
        FakeDudidirService::json(
            200, QJsonObject{{"id", "U1"}, {"email", "a@example.com"}, {"avatar", "/api/files/avatar.png"}}));
    Reply slowAvatar = FakeDudidirService::raw(200, png(), "image/png");
    // The probe fails at once while the portrait needs 300 ms, so an admission that did not wait
    // would end with this request still in flight.
    slowAvatar.delayMs = 300;
    m_service->on("GET", "/api/files/avatar.png", slowAvatar);
    answerProductions({item("P1", "Show")});
    m_service->on("GET", datesPath, FakeDudidirService::json(500, QJsonObject()));

    const std::optional<DudidirError> error = failure(admit());
    QVERIFY(error);
    QCOMPARE(error->status(), 500);
    // The portrait's request was answered before the admission ended.
    QCOMPARE(m_service->inFlight(), 0);
}

void AdmissionTest::photoLimits_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("image");

    // 4 MiB is 4 * 1024 * 1024 = 4,194,304 bytes, and a portrait of exactly that size is still
    // accepted.
    const qsizetype limit = 4'194'304;
    QTest::newRow("exactly 4 MiB") << FakeDudidirService::raw(200, png(40, 30, limit), "image/png") << true;
    QTest::newRow("one byte more") << FakeDudidirService::raw(200, png(40, 30, limit + 1), "image/png")
                                   << false;
    Reply chunked;
    // The first chunk fills the limit exactly and the second goes one byte over, so the size has
    // to be counted across chunks.
    chunked.chunks = {png(40, 30, limit), QByteArray("x")};
    QTest::newRow("one byte more, chunked") << chunked << false;
    Reply declared;
    // The body is a small valid picture; what rules it out is the declared length, 5,000,000
    // against a limit of 4,194,304.
    declared.headers = {{"Content-Length", "5000000"}};
    declared.chunks = {png()};
    declared.chunkIntervalMs = 600'000;
    QTest::newRow("declared 5,000,000 bytes") << declared << false;
    QTest::newRow("status 204") << FakeDudidirService::raw(204, QByteArray(), {}) << false;
    // The body is a valid picture, so this row fails on its status alone: 200 is needed, not just
    // any success.
    QTest::newRow("status 203") << FakeDudidirService::raw(203, png(), "image/png") << false;
    QTest::newRow("redirect") << FakeDudidirService::redirect(302, "/api/files/elsewhere.png") << false;
    QTest::newRow("not an image") << FakeDudidirService::raw(200, "<html></html>", "text/html") << false;
}

void AdmissionTest::photoLimits() {
    QFETCH(Reply, reply);
    QFETCH(bool, image);
    // The portrait comes from a host of its own. When a transfer is stopped at its declared length, Qt may
    // send it again on the same connection or fail the next request there with "Connection closed"; the
    // productions read that runs beside it must not be that request.
    FakeDudidirService images;
    m_network->routeHost(imageHost, images);
    images.on("GET", "/api/files/avatar.png", reply);
    // A valid picture waits at the redirect's target, so following the redirect would yield a
    // portrait and fail that row.
    images.on("GET", "/api/files/elsewhere.png", FakeDudidirService::raw(200, png(), "image/png"));
    m_service->on("GET", mePath,
                  FakeDudidirService::json(
                      200, QJsonObject{{"id", "U1"},
                                       {"email", "a@example.com"},
                                       {"avatar", "https://" + imageHost + "/api/files/avatar.png"}}));

    // A portrait that cannot be used is left empty; the admission itself succeeds in every row.
    const DudidirAPI::Admission admission = runTask(admit());
    QCOMPARE(admission.profile.photoData.has_value(), image);
    // Makes sure that the portrait was asked for, so an empty result comes from the reply and not
    // from a request never made. More than one request is allowed, since Qt may repeat it.
    QVERIFY(!images.requests("GET", "/api/files/avatar.png").isEmpty());
    QCOMPARE(images.requests("GET", "/api/files/elsewhere.png").size(), 0);
}

// Creates the application object whose event loop the timers and delayed replies need.
QTEST_MAIN(AdmissionTest)
#include "tst_admission.moc"
