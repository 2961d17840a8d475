/*
 * Checks which of the service's feedback entries are offered as possible copies of a local
 * evaluation, and which situations are refused before a request is sent. Each data row starts from
 * a fresh clock, fake service and workspace. The test loads a reply for one audition, builds an
 * operation naming an evaluation and passes it to a helper, which runs the lookup and flattens the
 * result to one string. That string holds either the choices or the name of the refusal, so one
 * comparison covers both.
 */
#include "DudidirAPI.h"
#include "DudidirError.h"
#include "SignedInService.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace WorkspaceFixture;

namespace {

const QString audition = QStringLiteral("a-room");

// The service's copy of the local evaluation as this account wrote it, changed by `change`.
QJsonObject entry(const QString &id, const std::function<void(QJsonObject &)> &change = {}) {
    // Left unchanged, this counts as a copy of e-1. Its recommendation and weaknesses are not what
    // e-1 was built with, and entries that keep them still match, so those two do not decide.
    QJsonObject result{{"id", id},
                       {"userId", owner},
                       {"rating", 4},
                       {"notes", "Strong read."},
                       {"strengths", QJsonArray{"Voice", "Timing"}},
                       {"category", "PERFORMANCE"},
                       {"recommendation", "Something else"},
                       {"weaknesses", QJsonArray{"Pace"}},
                       {"createdAt", "2026-03-04T09:58:00.120Z"}};
    // An empty std::function throws when called, so the default argument has to be tested first.
    if (change)
        change(result);
    return result;
}

// Keeps the order of the list. A choice without a creation time ends in a bare @, as in
// "same-order@".
QString ids(const QList<ResolutionChoice> &choices) {
    QStringList found;
    for (const ResolutionChoice &choice : choices)
        found.append(choice.id + QLatin1Char('@') + choice.createdAt);
    return found.join(QLatin1Char(' '));
}

} // namespace

class ResolutionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offersOnlyTheServicesCopiesOfTheLocalEvaluation_data();
    void offersOnlyTheServicesCopiesOfTheLocalEvaluation();
    void refusedBeforeAnyRequest_data();
    void refusedBeforeAnyRequest();

private:
    QString choices(const Operation &operation);

    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<SignedInService> m_online;
    Workspace m_workspace;
};

void ResolutionTest::init() {
    m_clock = std::make_unique<FixedClock>();
    m_online = std::make_unique<SignedInService>();
    m_workspace = workspace();
    // e-1 lists Timing before Voice while the service's entries say Voice first. e-bare has empty
    // texts and no strengths, to be matched with null or missing members.
    m_workspace.evaluations = {
        Evaluation(QStringLiteral("e-1"), production, audition, 4, QStringLiteral("Strong read."),
                   QStringLiteral("Callback"), {QStringLiteral("Timing"), QStringLiteral("Voice")}),
        Evaluation(QStringLiteral("e-bare"), production, audition, 3, QString(), QString(), {})};
}

void ResolutionTest::cleanup() {
    // Reverse order of creation, so the service is gone before the clock it ran under.
    m_online.reset();
    m_clock.reset();
}

// The list is filled inside the callback and used only when outcome says "ok". An empty result
// therefore means a successful lookup with no choices, distinct from a refusal such as "scope".
QString ResolutionTest::choices(const Operation &operation) {
    QList<ResolutionChoice> found;
    const QString named =
        outcome([&] { found = runTask(m_online->api.resolutionChoices(operation, m_workspace)); });
    return named == QLatin1String("ok") ? ids(found) : named;
}

void ResolutionTest::offersOnlyTheServicesCopiesOfTheLocalEvaluation_data() {
    QTest::addColumn<QString>("evaluation");
    QTest::addColumn<QJsonValue>("feedback");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<QString>("expected");

    // Nine of the eleven entries each differ in one point and must be dropped, among them a rating
    // sent as text, a missing category and an id that is a number.
    const QJsonArray mixed{
        entry("other-user", [](QJsonObject &e) { e["userId"] = "owner-2"; }),
        entry("other-rating", [](QJsonObject &e) { e["rating"] = 5; }),
        entry("rating-as-text", [](QJsonObject &e) { e["rating"] = "4"; }),
        entry("fractional-rating", [](QJsonObject &e) { e["rating"] = 4.5; }),
        entry("other-notes", [](QJsonObject &e) { e["notes"] = "Strong read"; }),
        entry("other-category", [](QJsonObject &e) { e["category"] = "TECHNICAL"; }),
        entry("missing-category", [](QJsonObject &e) { e.remove("category"); }),
        entry("fewer-strengths", [](QJsonObject &e) { e["strengths"] = QJsonArray{"Voice"}; }),
        entry("numeric-id", [](QJsonObject &e) { e["id"] = 12; }),
        entry("reordered",
              [](QJsonObject &e) {
                  // Order and repetition do not count: Voice, Timing, Voice still equals Timing,
                  // Voice.
                  e["strengths"] = QJsonArray{"Voice", "Timing", "Voice"};
              }),
        entry("same-order", [](QJsonObject &e) { e.remove("createdAt"); }),
    };
    QTest::newRow("only the same evaluation, in the service's order")
        << "e-1" << QJsonValue(mixed) << false << "reordered@2026-03-04T09:58:00.120Z same-order@";
    QTest::newRow("wrapped in data") << "e-1" << QJsonValue(mixed) << true
                                     << "reordered@2026-03-04T09:58:00.120Z same-order@";
    QTest::newRow("no strengths matches a missing member")
        << "e-bare"
        << QJsonValue(QJsonArray{
               entry("bare",
                     [](QJsonObject &e) {
                         // Null notes and absent strengths equal the empty text and empty list of
                         // e-bare.
                         e["rating"] = 3;
                         e["notes"] = QJsonValue();
                         e.remove("strengths");
                     }),
               entry("bare-with-strengths",
                     [](QJsonObject &e) {
                         e["rating"] = 3;
                         e["notes"] = "";
                     }),
               entry("non-text strength",
                     [](QJsonObject &e) {
                         e["rating"] = 3;
                         e.remove("notes");
                         // One non-text element makes the whole list read as no strengths, which
                         // is why this entry matches; keeping "Voice" would have excluded it.
                         e["strengths"] = QJsonArray{"Voice", 1};
                     }),
           })
        << false << "bare@2026-03-04T09:58:00.120Z non-text strength@2026-03-04T09:58:00.120Z";
    // QJsonValue() is null, not undefined, so the reply does carry a feedback member whose value
    // is null.
    QTest::newRow("no feedback list") << "e-1" << QJsonValue() << false << "";
    // A single non-object voids the list, even though "kept" would match by itself.
    QTest::newRow("a list with a non-object")
        << "e-1" << QJsonValue(QJsonArray{entry("kept"), 3}) << false << "";
}

void ResolutionTest::offersOnlyTheServicesCopiesOfTheLocalEvaluation() {
    QFETCH(QString, evaluation);
    QFETCH(QJsonValue, feedback);
    QFETCH(bool, wrapped);
    QFETCH(QString, expected);

    QJsonObject reply{{"id", audition}};
    if (!feedback.isUndefined())
        reply.insert("feedback", feedback);
    m_online->audition(reply, wrapped);
    const Operation operation(owner, production, audition, QStringLiteral("feedback"), evaluation);

    QCOMPARE(choices(operation), expected);
    // The lookup costs exactly one GET, which names the production in a header.
    const QList<FakeDudidirService::Request> sent = m_online->service.requests();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("GET"));
    QCOMPARE(sent.first().header("x-production-id"), QByteArray("p-1"));
}

void ResolutionTest::refusedBeforeAnyRequest_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a take") << "take"
                            << "scope";
    QTest::newRow("no local evaluation") << "missing"
                                         << "scope";
    QTest::newRow("no owner on the client") << "no client owner"
                                            << "scope";
    QTest::newRow("another owner's operation") << "operation owner"
                                               << "scope";
    QTest::newRow("read-only production") << "read-only"
                                          << "scope";
    QTest::newRow("offline too long") << "expired"
                                      << "expired";
}

void ResolutionTest::refusedBeforeAnyRequest() {
    QFETCH(QString, situation);
    QFETCH(QString, expected);

    // A matching entry is waiting at the service, so if a refusal were missed, the result would be
    // f-1 with its time instead of the expected word.
    m_online->audition(QJsonObject{{"id", audition}, {"feedback", QJsonArray{entry("f-1")}}});
    // Valid as built; each situation then spoils one condition, so the refusal has a single cause.
    Operation operation(owner, production, audition, QStringLiteral("feedback"), QStringLiteral("e-1"));
    if (situation == QLatin1String("take"))
        operation.kind = QStringLiteral("take");
    if (situation == QLatin1String("missing"))
        operation.entityId = QStringLiteral("e-none");
    if (situation == QLatin1String("no client owner"))
        m_online->api.setOwnerId(std::nullopt);
    if (situation == QLatin1String("operation owner"))
        operation.ownerId = QStringLiteral("owner-2");
    if (situation == QLatin1String("read-only"))
        operation.productionId = readOnly;
    // 259201 is three days, 259200 seconds, plus one second. The verification is then too old, and
    // the refusal has a different name from the scope cases.
    if (situation == QLatin1String("expired"))
        m_workspace.verifiedAt = now - 259201;

    QCOMPARE(choices(operation), expected);
    QVERIFY(m_online->service.requests().isEmpty());
}

QTEST_GUILESS_MAIN(ResolutionTest)
#include "tst_resolution.moc"
