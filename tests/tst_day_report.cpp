/*
 * Pins the exact bytes of the CSV day report: its file name, the escaping of one field, and whole
 * reports built from a list of people and a list of takes. The data rows settle how a single value
 * is written; the later tests compare complete output in which escaping, status wording and take
 * counts meet. Expected values are literal strings, so a changed heading, quote or line ending
 * fails here.
 */
#include "DayReport.h"

#include <QTest>

namespace {

Person person(const QString &id, const QString &first, const QString &last, const QString &role) {
    return Person(id, first, last, role);
}

// The talent and role given here differ from those of the people in the tests, so an expected row
// such as Ana Reyes, Lead shows that the text comes from the person and not from the take.
Take take(const QString &id, const QString &auditionId, int number) {
    return Take(id, QStringLiteral("production-1"), auditionId, QStringLiteral("Talent"),
                QStringLiteral("Role"), number, 0, QString(), QString());
}

} // namespace

class TestDayReport : public QObject {
    Q_OBJECT

private slots:
    void fileName();
    void field_data();
    void field();
    void twoPeople();
    void rowsKeepRosterOrderAndEveryState();
    void emptyDayIsTheHeaderAlone();
    void utf8WithoutByteOrderMark();
};

void TestDayReport::fileName() {
    QCOMPARE(DayReport::fileName(QStringLiteral("2025-03-04")), QStringLiteral("Voridez-2025-03-04.csv"));
}

// A value starting with =, +, -, @, tab or carriage return gets a leading apostrophe, inner quotes
// are doubled, and the result is quoted even when it is empty.
void TestDayReport::field_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "Lead"
                           << "\"Lead\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("formula") << "=SUM(A1)"
                             << "\"'=SUM(A1)\"";
    QTest::newRow("plus") << "+44 20"
                          << "\"'+44 20\"";
    QTest::newRow("minus keeps its sign") << "-Ana"
                                          << "\"'-Ana\"";
    QTest::newRow("at") << "@cmd"
                        << "\"'@cmd\"";
    QTest::newRow("tab") << "\tx"
                         << "\"'\tx\"";
    QTest::newRow("carriage return") << "\rx"
                                     << "\"'\rx\"";
    // Traced: ="x" becomes '="x" with the guard, then '=""x"" with doubled quotes, and last the
    // outer pair is added.
    QTest::newRow("guard comes before doubling") << "=\"x\""
                                                 << "\"'=\"\"x\"\"\"";
    QTest::newRow("quoted nickname") << "Jo \"JJ\" Lee"
                                     << "\"Jo \"\"JJ\"\" Lee\"";
    QTest::newRow("comma stays inside") << "Lee, Jo"
                                        << "\"Lee, Jo\"";
    QTest::newRow("line break stays inside") << "Jo\nLee"
                                             << "\"Jo\nLee\"";
    QTest::newRow("only the first character counts") << "A=B-C"
                                                     << "\"A=B-C\"";
    QTest::newRow("leading space is not a formula") << " =x"
                                                    << "\" =x\"";
    QTest::newRow("line feed is not guarded") << "\n=x"
                                              << "\"\n=x\"";
    // An apostrophe does not call for a guard, so it is not doubled or prefixed.
    QTest::newRow("lone apostrophe") << "'"
                                     << "\"'\"";
}

void TestDayReport::field() {
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(DayReport::field(value), written);
}

void TestDayReport::twoPeople() {
    Person ana =
        person(QStringLiteral("a-1"), QStringLiteral("Ana"), QStringLiteral("Reyes"), QStringLiteral("Lead"));
    // Only the time is set, not the status, and that is enough for "Checked in".
    ana.checkinTime = QStringLiteral("2025-03-04T09:00:00Z");
    const Person ben = person(QStringLiteral("a-2"), QStringLiteral("Ben"), QStringLiteral("Cole"),
                              QStringLiteral("=SUM(A1)"));
    // One of Ana's takes was recorded on an earlier day of the production under the same audition.
    const RecordList<Take> takes{take(QStringLiteral("t-1"), QStringLiteral("a-1"), 1),
                                 take(QStringLiteral("t-2"), QStringLiteral("a-9"), 1),
                                 take(QStringLiteral("t-3"), QStringLiteral("a-1"), 2),
                                 take(QStringLiteral("t-4"), QStringLiteral("a-1"), 3)};

    // Ana's 3 counts t-1, t-3 and t-4, matched by audition id; t-2 belongs to a-9 and counts for
    // nobody here. Rows are joined by CRLF, with none after the last.
    QCOMPARE(DayReport::csv({ana, ben}, takes),
             QByteArray("\"Talent\",\"Role\",\"Status\",\"Local takes\"\r\n"
                        "\"Ana Reyes\",\"Lead\",\"Checked in\",\"3\"\r\n"
                        "\"Ben Cole\",\"'=SUM(A1)\",\"Scheduled\",\"0\""));
}

void TestDayReport::rowsKeepRosterOrderAndEveryState() {
    // The ids run p-3, p-1, p-2, p-4, so sorting by id would move Cy and fail. The empty last name
    // must leave no trailing space after "Cy".
    Person inRoom = person(QStringLiteral("p-3"), QStringLiteral("Cy"), QString(), QStringLiteral("Lead"));
    inRoom.status = QStringLiteral("IN_PROGRESS");
    Person done =
        person(QStringLiteral("p-1"), QStringLiteral("Di"), QStringLiteral("Fox"), QStringLiteral("Lead"));
    // A check-out time alone, without a check-in time or a status, already reads as "Done".
    done.checkoutTime = QStringLiteral("2025-03-04T10:00:00Z");
    Person noShow =
        person(QStringLiteral("p-2"), QStringLiteral("Ed"), QStringLiteral("Ray"), QStringLiteral("Lead"));
    noShow.status = QStringLiteral("NO_SHOW");
    // Absent from the roster: still reported.
    Person absent =
        person(QStringLiteral("p-4"), QStringLiteral("Fay"), QStringLiteral("Lim"), QStringLiteral("Lead"));
    absent.rosterAbsent = true;

    // Splitting at the line feed leaves the carriage return on each line but the last, which is
    // why lines[4] is compared without one. Five lines are the header and four people.
    const QList<QByteArray> lines = DayReport::csv({inRoom, done, noShow, absent}, {}).split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[1], QByteArray("\"Cy\",\"Lead\",\"In room\",\"0\"\r"));
    QCOMPARE(lines[2], QByteArray("\"Di Fox\",\"Lead\",\"Done\",\"0\"\r"));
    QCOMPARE(lines[3], QByteArray("\"Ed Ray\",\"Lead\",\"No-show\",\"0\"\r"));
    QCOMPARE(lines[4], QByteArray("\"Fay Lim\",\"Lead\",\"Scheduled\",\"0\""));
}

void TestDayReport::emptyDayIsTheHeaderAlone() {
    // The take has no matching person, and takes never add rows of their own.
    QCOMPARE(DayReport::csv({}, {take(QStringLiteral("t-1"), QStringLiteral("a-1"), 1)}),
             QByteArray("\"Talent\",\"Role\",\"Status\",\"Local takes\""));
}

void TestDayReport::utf8WithoutByteOrderMark() {
    const QByteArray report = DayReport::csv({person(QStringLiteral("p-1"), QStringLiteral("Zoë"),
                                                     QStringLiteral("Ångström"), QStringLiteral("Rôle 🎭"))},
                                             {});
    QVERIFY(report.startsWith("\"Talent\""));
    // The bytes are spelled out so that the check does not depend on how this source is encoded.
    // The emoji lies outside the 16-bit range: QString holds it as two code units, and it must
    // come out as one four-byte sequence.
    QVERIFY(report.endsWith(
        "\"Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m\",\"R\xc3\xb4le \xf0\x9f\x8e\xad\",\"Scheduled\",\"0\""));
}

QTEST_GUILESS_MAIN(TestDayReport)
#include "tst_day_report.moc"
