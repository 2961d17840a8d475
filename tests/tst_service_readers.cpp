/*
 * Checks how replies from the service are turned into values, without any network. Literal JSON
 * goes straight into the static readers for single members, accepted ids and profiles, and into
 * the attendance reader, which takes either raw bytes or a parsed value. The two attendance routes
 * are compared with each other as well as with the expected rows. Members of the wrong type mostly
 * read as empty, while a missing id or a malformed attendance reply raises an error whose sentence
 * is checked.
 */
#include "AttendanceReply.h"
#include "DudidirAPI.h"
#include "DudidirError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

namespace {

// Text that does not parse, or is not an object, gives an empty object without complaint, so a
// slip in a literal shows up only as missing members.
QJsonObject json(const char *text) {
    return QJsonDocument::fromJson(text).object();
}

// Rows as "id|status|checkinTime|checkoutTime", or nothing with the error's message.
QStringList attendance(const std::function<QList<AttendanceRow>()> &read) {
    // Turns both outcomes into a list of strings, so one comparison covers rows and refusals. A
    // row with four empty fields becomes "|||"; an error becomes a single entry starting with
    // "error: ".
    try {
        QStringList out;
        for (const AttendanceRow &row : read())
            out.append(
                QStringList{row.id, row.status, row.checkinTime, row.checkoutTime}.join(QLatin1Char('|')));
        return out;
    } catch (const DudidirError &error) {
        return {QStringLiteral("error: ") + error.errorDescription()};
    }
}

} // namespace

class ServiceReadersTest : public QObject {
    Q_OBJECT

private slots:
    void lenientReaders();
    void acceptedId_data();
    void acceptedId();
    void profile_data();
    void profile();
    void profileReadsEveryField();
    void attendanceReply_data();
    void attendanceReply();
};

void ServiceReadersTest::lenientReaders() {
    const QJsonObject reply =
        json(R"({"id":7,"name":"Ana","flag":true,"user":{"id":"U1"},"list":[{"a":1},{"b":2}],
                                       "mixed":[{"a":1},3],"data":{"name":"Inner"}})");
    QCOMPARE(DudidirAPI::text(reply["name"]), QStringLiteral("Ana"));
    // Numbers and booleans are not converted to text: 7 reads as empty, just like a missing
    // member.
    QCOMPARE(DudidirAPI::text(reply["id"]), QString());
    QCOMPARE(DudidirAPI::text(reply["flag"]), QString());
    QCOMPARE(DudidirAPI::text(reply["missing"]), QString());
    QCOMPARE(DudidirAPI::object(reply["user"]), json(R"({"id":"U1"})"));
    QCOMPARE(DudidirAPI::object(reply["list"]), QJsonObject());
    QCOMPARE(DudidirAPI::items(reply["list"]).size(), 2);
    // One element that is no object empties the whole result; the valid first element is not kept.
    QCOMPARE(DudidirAPI::items(reply["mixed"]), QList<QJsonObject>());
    QCOMPARE(DudidirAPI::items(reply["user"]), QList<QJsonObject>());
    // No reader looks inside "data".
    QCOMPARE(DudidirAPI::text(reply["data"]), QString());
}

void ServiceReadersTest::acceptedId_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("id"); // empty: refused

    QTest::newRow("root") << json(R"({"id":"F1","data":{"id":"F2"}})") << "F1";
    QTest::newRow("inside data") << json(R"({"data":{"id":"F2"}})") << "F2";
    // An empty id at the root counts as absent, so the search goes on into "data".
    QTest::newRow("empty root id") << json(R"({"id":"","data":{"id":"F2"}})") << "F2";
    // Neither number is accepted as an id, at the root or inside "data", so the reply is refused.
    QTest::newRow("numeric id") << json(R"({"id":12,"data":{"id":13}})") << "";
    QTest::newRow("nothing") << QJsonObject() << "";
}

void ServiceReadersTest::acceptedId() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, id);
    try {
        QCOMPARE(DudidirAPI::acceptedId(reply), id);
        // Without this, a reader that returned an empty id instead of throwing would pass the rows
        // meant to be refused, because both sides of the comparison would be empty.
        QVERIFY(!id.isEmpty());
    } catch (const DudidirError &error) {
        // The reverse case: an error is right only in rows that expect no id.
        QVERIFY(id.isEmpty());
        QCOMPARE(
            error.errorDescription(),
            QStringLiteral("ORV returned no saved reference. This item needs verification before retrying."));
    }
}

void ServiceReadersTest::profile_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("phone");

    // The two levels are not merged: "Top" beside a filled "data" is ignored, and the last name
    // stays empty.
    QTest::newRow("data object wins whole")
        << json(R"({"data":{"firstName":"Ana"},"lastName":"Top"})") << "Ana"
        << ""
        << "";
    // An empty "data" does not hide the members beside it.
    QTest::newRow("empty data falls back") << json(R"({"data":{},"firstName":"Ana"})") << "Ana"
                                           << ""
                                           << "";
    QTest::newRow("numeric phone") << json(R"({"firstName":"Ana","phone":5551234})") << "Ana"
                                   << ""
                                   << "";
    QTest::newRow("spaces kept") << json(R"({"firstName":" Ana ","lastName":"\tRuiz","phone":"+1 555"})")
                                 << " Ana "
                                 << "\tRuiz"
                                 << "+1 555";
    // Only one level is unwrapped. The outer "data" supplies "Mid", while "Deep" one level further
    // down is not reached.
    QTest::newRow("data inside data is not followed")
        << json(R"({"data":{"data":{"firstName":"Deep"},"lastName":"Mid"}})") << ""
        << "Mid"
        << "";
}

void ServiceReadersTest::profile() {
    QFETCH(QJsonObject, reply);
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(QString, phone);

    const Profile profile = DudidirAPI::profile(reply);
    QCOMPARE(profile.firstName, firstName);
    QCOMPARE(profile.lastName, lastName);
    QCOMPARE(profile.phone, phone);
    QVERIFY(!profile.photoData);
}

void ServiceReadersTest::profileReadsEveryField() {
    // The avatar address has no counterpart in the expected profile, so the final comparison also
    // shows that it is not taken for photo data.
    QJsonObject reply{{"avatar", "https://app.orvanel.example/a.jpg"}};
    const QStringList keys{"firstName",
                           "lastName",
                           "email",
                           "phone",
                           "alternatePhone",
                           "department",
                           "position",
                           "emergencyContactName",
                           "emergencyContactPhone",
                           "emergencyContactEmail",
                           "emergencyContactRelation"};
    // Each value is built from its own key, as in "phone-value", so two fields read from each
    // other's members would fail the comparison.
    for (const QString &key : keys)
        reply.insert(key, key + "-value");

    Profile expected;
    expected.firstName = "firstName-value";
    expected.lastName = "lastName-value";
    expected.email = "email-value";
    expected.phone = "phone-value";
    expected.alternatePhone = "alternatePhone-value";
    expected.department = "department-value";
    expected.position = "position-value";
    expected.emergencyContactName = "emergencyContactName-value";
    expected.emergencyContactPhone = "emergencyContactPhone-value";
    expected.emergencyContactEmail = "emergencyContactEmail-value";
    expected.emergencyContactRelation = "emergencyContactRelation-value";
    QCOMPARE(DudidirAPI::profile(reply), expected);
}

void ServiceReadersTest::attendanceReply_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("rows");
    const QStringList unreadable{"error: The live attendance response could not be read."};
    // Nested values and unrelated keys before and after the list must be passed over, the order of
    // members in a row is free, and absent times read as empty.
    QTest::newRow("rows among other keys")
        << QByteArray(
               R"({"total":2,"auditions":[{"id":"a","status":"CHECKED_IN","checkinTime":"2026-03-04T09:00:00Z",
                      "checkoutTime":"","room":{"name":"B","seats":[1,2.5e3]}},{"status":"SCHEDULED","id":"b"}],
                      "next":null})")
        << QStringList{"a|CHECKED_IN|2026-03-04T09:00:00Z|", "b|SCHEDULED||"};
    // A number, null, a boolean and an array each read as empty text, and the row itself is kept.
    QTest::newRow("fields that are no text")
        << QByteArray(R"({"auditions":[{"id":7,"status":null,"checkinTime":true,"checkoutTime":["x"]}]})")
        << QStringList{"|||"};
    QTest::newRow("escapes and other scripts")
        << QByteArray(
               R"({"auditions":[{"i\u0064":"a\u0062\"","status":"\u00c9T\u00c9","checkinTime":"Zo\u00eb"}]})")
        << QStringList{"ab\"|\u00c9T\u00c9|Zo\u00eb|"};
    // The bytes c3 ab are one character in UTF-8, so the result has three characters, not four.
    QTest::newRow("UTF-8 text") << QByteArray("{\"auditions\":[{\"id\":\"Zo\xc3\xab\"}]}")
                                << QStringList{"Zo\u00eb|||"};
    QTest::newRow("no rows, white space around")
        << QByteArray(" \n{ \"auditions\" : [ ] } \n") << QStringList{};
    // Which of two values counts is the parser's call; the text is read its way.
    QTest::newRow("a key twice") << QByteArray(R"({"auditions":[{"id":"first","id":"second"}]})")
                                 << QStringList{"second|||"};
    // The later list replaces the earlier one; the rows are not joined.
    QTest::newRow("the list twice") << QByteArray(R"({"auditions":[{"id":"a"}],"auditions":[{"id":"b"}]})")
                                    << QStringList{"b|||"};
    QTest::newRow("a list") << QByteArray("[]") << unreadable;
    QTest::newRow("auditions as text") << QByteArray(R"({"auditions":"x"})") << unreadable;
    // One bad row refuses the whole reply, so the good row before it is not returned.
    QTest::newRow("a row that is no object") << QByteArray(R"({"auditions":[{"id":"a"},3]})") << unreadable;
    // An empty list under another key does not stand in for "auditions": a missing list is an
    // error, not zero rows.
    QTest::newRow("no auditions") << QByteArray(R"({"data":[]})") << unreadable;
    QTest::newRow("cut short") << QByteArray(R"({"auditions":[{"id":"a"})") << unreadable;
    QTest::newRow("more after the object") << QByteArray(R"({"auditions":[]} x)") << unreadable;
    QTest::newRow("empty") << QByteArray() << unreadable;
    // The byte ff cannot occur in UTF-8, so the text is refused rather than repaired.
    QTest::newRow("not UTF-8") << QByteArray("{\"auditions\":[{\"id\":\"a\xff\"}]}") << unreadable;
}

void ServiceReadersTest::attendanceReply() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, rows);
    const QStringList fromText = attendance([&] { return AttendanceReply::rows(body); });
    QCOMPARE(fromText, rows);
    // The same rows as reading Qt's document of the text.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Rows whose text is no object, such as "[]" or empty input, are checked through the byte
    // route alone. Where Qt does parse an object, both routes must agree, on the error as well:
    // "auditions" as text is refused either way.
    if (document.isObject())
        QCOMPARE(fromText, attendance([&] { return AttendanceReply::rows(QJsonValue(document.object())); }));
}

QTEST_GUILESS_MAIN(ServiceReadersTest)
#include "tst_service_readers.moc"
