/*
 * Checks how workspace records turn into JSON and back, and the small rules the records carry:
 * arrival, names, profile changes, counts and error texts. Builders at the top make sample
 * records, and the tests compare the codec's output with a plainer route to the same result: Qt's
 * own JSON parser, a sequential writing without a cache, or an ordinary QList. Where a test has a
 * twin ending in _data, the twin supplies its rows, and the expected values stand there. Several
 * helpers report a bad row by returning empty JSON, which the tests must check before they decode.
 * The same few builders feed many tests, so changing a value in one can shift what distant rows
 * expect.
 */
#include "Arrival.h"
#include "Clock.h"
#include "DudidirEnvironment.h"
#include "DudidirError.h"
#include "RecordCount.h"
#include "RecordList.h"
#include "RecordTally.h"
#include "Text.h"
#include "Workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A record with a 64-bit and a 32-bit integer, as stored records elsewhere carry byte counts.
struct Counts {
    // The two widths let integersMustFitTheirField try both limits in one record: 2147483648 fits
    // bytes but not count, and 9223372036854775808 fits neither.
    qint64 bytes = 0;
    int count = 0;
    // The defaulted comparison covers both members, so a record that lost either number on the way
    // through JSON compares unequal.
    bool operator==(const Counts &) const = default;
    static const Json::Fields<Counts> &jsonFields() {
        // The table is built on the first call and shared afterwards. It is the one thing this
        // record gives the codec, and it lists its keys in sorted order, "bytes" before "count",
        // the order keysAreSortedAtEveryLevel demands of encoded objects.
        static const Json::Fields<Counts> fields{Json::field<&Counts::bytes>("bytes"),
                                                 Json::field<&Counts::count>("count")};
        return fields;
    }
};

// Builds a workspace that reaches the awkward parts of the codec: bytes with zeros, text that
// needs escapes, fractions that need all their digits, and optional values both set and left out.
// In most lists the first record is filled in and the second is nearly bare, so both shapes pass
// through one round trip. Tests take first() when they need the filled one, so the order matters.
Workspace fullWorkspace() {
    Workspace w(QStringLiteral("owner-1"), false, 1741082400.25);
    w.profile.firstName = QStringLiteral("Ada");
    // The length is given because the first byte is zero, and a QByteArray made from the literal
    // alone would stop there and be empty. Nine covers the eight bytes written out and the
    // literal's own closing zero.
    w.profile.photoData = QByteArray("\x00\xff\x10 jpeg", 9);
    // The draft is copied after the profile has its name and photo, then given a department of its
    // own. The two records differ, so a codec that mixed up their keys would not pass the round
    // trip.
    w.profileDraft = w.profile;
    w.profileDraft->department = QStringLiteral("Casting");
    w.publicDisplay =
        PublicDisplay(QStringLiteral("kiosk"), QStringLiteral("p1"), QStringLiteral("2025-03-04"));
    w.accessRevoked = false;

    Production production(QStringLiteral("p1"), QStringLiteral("Hamlet"), QStringLiteral("Org \"A\""), true);
    // One zero byte is the shortest value that shows bytes are kept by length, not up to a
    // terminator. Its Base64 text is "AA==".
    production.organizationLogo = QByteArray(1, '\0');
    w.productions = {production, Production(QStringLiteral("p2"), QString(), QString(), false)};

    Person person(QStringLiteral("a1"), QStringLiteral("Zoë"), QStringLiteral("Ödegaard"),
                  QStringLiteral("Ophelia"));
    person.checkinTime = QStringLiteral("2025-03-04T10:00:00Z");
    person.sides = QStringLiteral("Line one\nLine \"two\"\t\\ end \u0001 \U0001F3AD");
    person.photoData = QByteArray("\x01\x02", 2);
    person.documents = QList<SavedDocument>{
        SavedDocument(QStringLiteral("M1"), QStringLiteral("Sides"), QStringLiteral("M1.pdf"))};
    person.rosterAbsent = true;
    person.checkinToken = QString();
    Person plain(QStringLiteral("a2"), QString(), QString(), QString());
    // An empty list is set here, not left out. The codec writes it as [] and must read it back as
    // present, because a person with no list at all is a different record.
    plain.documents = QList<SavedDocument>{};
    // The second day has no people and no fourth value, so an empty list and an absent optional
    // stand beside a filled day in the same array.
    w.days = {
        SessionDay(QStringLiteral("p1"), QStringLiteral("2025-03-04"), {person, plain}, 1741000000.5, 2),
        SessionDay(QStringLiteral("p2"), QStringLiteral("2025-03-05"), {}, std::nullopt, 0)};

    Evaluation evaluation(QStringLiteral("e1"), QStringLiteral("p1"), QStringLiteral("a1"), 4,
                          QStringLiteral("Notes"), QStringLiteral("Callback"),
                          {QStringLiteral("Great delivery"), QStringLiteral("Natural timing")});
    evaluation.serverId = QStringLiteral("srv-e1");
    w.evaluations = {evaluation, Evaluation(QStringLiteral("e2"), QStringLiteral("p1"), QStringLiteral("a2"),
                                            9, {}, {}, {})};

    Take take(QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("a1"),
              QStringLiteral("Zoë Ödegaard"), QStringLiteral("Ophelia"), 1, 12.345678901234567,
              QStringLiteral("take.mov"), QStringLiteral("MEDIA"));
    // In binary this sum is 0.30000000000000004, not 0.3. A writer that shortened numbers to fewer
    // than 17 significant digits would read back another value.
    take.capturedAt = 0.1 + 0.2;
    take.favorite = true;
    take.downloadReference = QStringLiteral("s1:v1");
    take.serverId = QStringLiteral("v1");
    take.slate = RecordingSlate(QStringLiteral("Hamlet"), QStringLiteral("Org"), QStringLiteral("Studio 4"),
                                QStringLiteral("March 4, 2025"), QByteArray("logo"));
    w.takes = {take};

    Operation operation(QStringLiteral("owner-1"), QStringLiteral("p1"), QStringLiteral("a1"),
                        QStringLiteral("checkIn"), QString());
    // A new operation starts as pending with 0 attempts, so attention and 3 show that the stored
    // values are read, where defaults would otherwise pass unnoticed.
    operation.state = Delivery::attention;
    operation.attempts = 3;
    operation.writeStarted = true;
    operation.confirmCheckIn = false;
    operation.autoSync = true;
    operation.serverId = QStringLiteral("x");
    w.operations = {operation,
                    Operation(QStringLiteral("owner-1"), QStringLiteral("p1"), QStringLiteral("a2"),
                              QStringLiteral("feedback"), QStringLiteral("e2"))};
    return w;
}

// The full workspace with lists long enough for their text to be kept between writings.
Workspace largeWorkspace() {
    // Starts from the small workspace and adds 60 entries to both lists, giving 62 people on the
    // first day and 62 operations. keptListTextIsTheListsOwn requires that both lists end up in
    // the cache, so they must stay long enough for that.
    Workspace w = fullWorkspace();
    // These are copies, not references. The loop appends to the very lists they come from, and an
    // append may move the elements and leave a reference dangling.
    const Person person = w.days.first().people.first();
    const Operation operation = w.operations.first();
    for (int i = 0; i < 60; ++i) {
        Person another = person;
        // Ids run from "a-0" to "a-59", and the operation added in the same pass points at that
        // person through auditionId. Neighbouring elements therefore differ in their text, and a
        // piece written out of order would show.
        another.id = QStringLiteral("a-%1").arg(i);
        w.days.first().people.append(another);
        Operation queued = operation;
        queued.auditionId = another.id;
        w.operations.append(queued);
    }
    return w;
}

// The text of `value` written one element after another on this thread, with no list cache.
template <class T> QByteArray sequential(const T &value, JsonWriter::Slashes slashes) {
    // Gives the reference text for the split and cached writings: they may differ in how they
    // work, but must give these bytes.
    JsonWriter writer(4096, slashes);
    // This has to come before the write, since the writer meets the lists during that one call.
    writer.setSplitsLists(false);
    Json::write(writer, value);
    return writer.take();
}

// `count` people whose texts hold slashes, quotes, escapes and non-ASCII; every seventh has documents.
RecordList<Person> longRoster(int count) {
    // Makes a roster whose records differ in length as well as in content. Person 0 has both
    // documents and a photo, person 1 has neither, person 3 a photo and person 7 documents, so
    // equal numbers of people do not mean equal amounts of text.
    RecordList<Person> roster;
    roster.reserve(count);
    for (int i = 0; i < count; ++i) {
        Person person(QStringLiteral("a/%1").arg(i), QStringLiteral("Zo\u00eb \"%1\"").arg(i),
                      QStringLiteral("\u00d6degaard"), QStringLiteral("Lead/Understudy"));
        person.bio = QStringLiteral("Line one\nhttps://example.invalid/%1\t\\").arg(i);
        if (i % 7 == 0)
            person.documents = QList<SavedDocument>{SavedDocument(
                QStringLiteral("M%1").arg(i), QStringLiteral("Sides/Act 1"), QStringLiteral("a.pdf"))};
        // Forty bytes of 0xff become 53 slashes followed by "w==", so under the escaped form the
        // photo text nearly doubles. This puts slash escaping inside Base64 as well as inside
        // ordinary text.
        if (i % 3 == 0)
            person.photoData = QByteArray(40, char(0xff));
        roster.append(person);
    }
    return roster;
}

// Decodes `json` as the record named `type`; throws what the codec throws.
void decodeAs(const QString &type, const QByteArray &json) {
    // The data rows can carry a type's name but not the type, so this chain turns the name back
    // into a template argument. The decoded value is dropped, since callers care about the
    // exception. A name missing here ends in QFAIL, which records a failure without throwing
    // JsonError, so a new row type needs a branch of its own.
    if (type == QLatin1String("Workspace"))
        Json::decode<Workspace>(json);
    else if (type == QLatin1String("Person"))
        Json::decode<Person>(json);
    else if (type == QLatin1String("Take"))
        Json::decode<Take>(json);
    else if (type == QLatin1String("Evaluation"))
        Json::decode<Evaluation>(json);
    else if (type == QLatin1String("Operation"))
        Json::decode<Operation>(json);
    else if (type == QLatin1String("PublicDisplay"))
        Json::decode<PublicDisplay>(json);
    else if (type == QLatin1String("Production"))
        Json::decode<Production>(json);
    else if (type == QLatin1String("SessionDay"))
        Json::decode<SessionDay>(json);
    else if (type == QLatin1String("Profile"))
        Json::decode<Profile>(json);
    else
        QFAIL("unknown type");
}

// A valid JSON object of `record` with one key replaced (or removed when `value` is undefined).
template <class R> QByteArray withKey(const R &record, const QString &key, const QJsonValue &value) {
    // The record is encoded, parsed by Qt, changed at the top level and written again, so the rest
    // of the object stays valid and a refusal can be put down to the one key. A null value is
    // inserted as null and does not remove the key; the "missing" and "null" rows rely on that
    // difference.
    QJsonObject object = QJsonDocument::fromJson(Json::encode(record)).object();
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Every key of every object, in document order, as "path:key".
void collectKeys(const QByteArray &json, QStringList &orderedRuns) {
    // Walk the text: QJsonDocument does not keep the order, so read keys straight from the bytes.
    QList<QStringList> stack;
    // Two flags carry the state between bytes: whether the walk is inside a string, and whether
    // the byte before was a backslash that takes the next one with it. The stack holds the keys
    // seen so far for each object still open.
    bool inString = false;
    bool escaped = false;
    QByteArray current;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            // A byte after a backslash is skipped whatever it is, so the quote in \" does not end
            // the string. Neither the backslash nor that byte reaches the collected text.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                // A string is a key when a colon follows its closing quote directly; a value is
                // followed by a comma or a bracket. This needs compact JSON, as a space before the
                // colon would make the key look like a value.
                if (i + 1 < json.size() && json[i + 1] == ':' && !stack.isEmpty())
                    stack.last().append(QString::fromUtf8(current));
            } else
                current.append(c);
            // Braces inside strings must not open or close objects, so bytes of a string never
            // reach the checks below.
            continue;
        }
        if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{') {
            stack.append(QStringList());
        } else if (c == '}') {
            // An object is reported when it closes, so inner objects come before the one around
            // them: {"b":{"a":1},"c":2} gives "a" and then "b,c". The text must be balanced, since
            // a closing brace with nothing open would take from an empty list.
            orderedRuns.append(stack.takeLast().join(u','));
        }
    }
}

// A take with text, whole and fractional numbers, Booleans and an optional value.
Take sampleTake() {
    // Rows elsewhere search the encoded text for exact pieces such as "Ann Lee", "number":3 and
    // "duration":12.5. Changing one of these values makes those searches miss and their rows come
    // out empty.
    Take take(QStringLiteral("t-1"), QStringLiteral("p-1"), QStringLiteral("a-1"), QStringLiteral("Ann Lee"),
              QStringLiteral("Lead"), 3, 12.5, QStringLiteral("take.mov"), QStringLiteral("t-1.sealed"));
    // The slash makes the plain and the escaped forms of this take differ, and it fills an
    // optional key that one row then turns into null.
    take.serverId = QStringLiteral("s/9");
    return take;
}

// `json` with each `from` replaced by its `to`; empty when a `from` is not in it.
QByteArray replaced(QByteArray json, const QList<std::pair<QByteArray, QByteArray>> &changes) {
    // Changes apply in order, each to the result of the one before, and each replaces all
    // occurrences. A pair can therefore also change text that an earlier pair put in.
    for (const auto &[from, to] : changes) {
        // A search that misses would leave valid JSON unchanged, and the row would quietly test
        // nothing. Returning empty text lets the test stop at its isEmpty() check.
        if (!json.contains(from))
            return {};
        json.replace(from, to);
    }
    return json;
}

// What decoding `json` as a take throws, or "" if it does not.
template <class Decode> QString faultOf(Decode decode) {
    // Catches JsonError alone; an exception of another type goes through and fails the test. An
    // error with an empty message would look like no error, which is why the caller checks that
    // the expected text is not empty.
    try {
        decode();
    } catch (const JsonError &error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests, one run for each row where a _data slot exists. The
// slots share no fields, so a test can be read and run without the others; the clock is the one
// piece of outside state a test sets here.
class ModelsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each run, also when a check failed and returned early. A fixed time
    // set by one test therefore cannot leak into the next.
    void cleanup() { Clock::reset(); }

    // The comparison covers the whole record, so a field added to the record's equality and to
    // fullWorkspace() is covered here without a new line.
    void roundTripKeepsEveryField() {
        const Workspace full = fullWorkspace();
        const Workspace decoded = Json::decode<Workspace>(Json::encode(full));
        QCOMPARE(decoded, full);
        QCOMPARE(decoded.takes.first().capturedAt, 0.1 + 0.2);
        QCOMPARE(decoded.days.first().people.first().sides, full.days.first().people.first().sides);

        // The bare workspace takes the other road: empty lists and absent optionals must come back
        // as they were, not as values filled in by the decoder.
        const Workspace fresh(QStringLiteral("o"), true, 5);
        QCOMPARE(Json::decode<Workspace>(Json::encode(fresh)), fresh);

        // The encoder's output is plain JSON that any reader agrees with.
        QJsonParseError error{};
        QJsonDocument::fromJson(Json::encode(full), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void textReadsBackAsWritten_data() {
        // A row gives the input as text or as bytes, and the quoted JSON expected in both slash
        // forms. A row whose bytes are empty is written as text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // written as Base64 when not empty
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("escaped");

        QTest::newRow("no slash") << "INT. STAGE" << QByteArray() << QByteArray("\"INT. STAGE\"")
                                  << QByteArray("\"INT. STAGE\"");
        // The two expected forms differ in their slashes alone: the backslash, the quote and the
        // line feed are escaped in both, and é stays as its two UTF-8 bytes. Only / becomes \/ in
        // the second.
        QTest::newRow("slashes among escapes") << QString::fromUtf8("/a//b\\c\"/\u00e9/\n") << QByteArray()
                                               << QByteArray("\"/a//b\\\\c\\\"/\xc3\xa9/\\n\"")
                                               << QByteArray("\"\\/a\\/\\/b\\\\c\\\"\\/\xc3\xa9\\/\\n\"");
        // A lone surrogate has no UTF-8 form: escaped, it reads back as the same text.
        QTest::newRow("lone surrogates")
            << QString(QChar(0xD800)) + "/" + QChar(0xDFFF) + QString::fromUtf8("\xF0\x9F\x98\x80")
            << QByteArray() << QByteArray("\"\\ud800/\\udfff\xF0\x9F\x98\x80\"")
            << QByteArray("\"\\ud800\\/\\udfff\xF0\x9F\x98\x80\"");
        // Three bytes of 0xff are 24 one bits, or four groups of six, and 63 is the slash in
        // Base64. It is the shortest input in which all the output needs escaping.
        QTest::newRow("Base64 of slashes only")
            << QString() << QByteArray(3, '\xff') << QByteArray("\"////\"") << QByteArray("\"\\/\\/\\/\\/\"");
        // Long enough for the vectorised Base64 loop and its tail.
        QByteArray ramp(1000, Qt::Uninitialized);
        // The step of 7 shares no factor with 256, so the bytes take all 256 values before they
        // repeat. A thousand bytes leave one over after 333 groups of three, so the text also ends
        // in "==".
        for (int i = 0; i < ramp.size(); ++i)
            ramp[i] = char(i * 7 + 0xf0);
        const QByteArray base64 = '"' + ramp.toBase64() + '"';
        QTest::newRow("long Base64") << QString() << ramp << base64 << QByteArray(base64).replace("/", "\\/");
        // 999 bytes make 333 full groups and so 1332 characters without padding. Escaped, the text
        // is twice as long, the largest growth the slashes can cause.
        const QByteArray slashes = '"' + QByteArray(1332, '/') + '"';
        QTest::newRow("long Base64 of slashes only")
            << QString() << QByteArray(999, '\xff') << slashes << QByteArray(slashes).replace("/", "\\/");

        // Long text is copied eight units at a time up to the first that needs more: each of these stands
        // at the start of a run, at its eighth place and after a long run.
        struct Special {
            // The name goes into the row's title, text is the input, and the other two are its
            // JSON in either form. For all but the slash the two forms are equal.
            const char *name;
            QString text;
            QByteArray plain;
            QByteArray escaped;
        };
        const Special specials[] = {
            {"quote", QStringLiteral("\""), "\\\"", "\\\""},
            {"backslash", QStringLiteral("\\"), "\\\\", "\\\\"},
            {"slash", QStringLiteral("/"), "/", "\\/"},
            {"line feed", QStringLiteral("\n"), "\\n", "\\n"},
            {"control", QString(QChar(0x01)), "\\u0001", "\\u0001"},
            {"delete", QString(QChar(0x7F)), "\x7f", "\x7f"},
            {"two-byte", QString(QChar(0xE9)), "\xc3\xa9", "\xc3\xa9"},
            {"three-byte", QString(QChar(0x20AC)), "\xe2\x82\xac", "\xe2\x82\xac"},
            {"last unit", QString(QChar(0xFFFF)), "\xef\xbf\xbf", "\xef\xbf\xbf"},
            {"surrogate pair", QString::fromUtf8("\xF0\x9F\x8E\xAD"), "\xf0\x9f\x8e\xad", "\xf0\x9f\x8e\xad"},
            {"lone surrogate", QString(QChar(0xDC00)), "\\udc00", "\\udc00"},
        };
        for (const Special &special : specials) {
            // One generic lambda builds both the QString input and the QByteArray expected from
            // it, so the two cannot drift apart. With a one-unit piece, the specials stand at
            // places 0, 8 and 23 of 26: after the first come seven letters, so the second is the
            // eighth unit of the next run, and fourteen letters lead to the third.
            const auto around = [](const auto &piece) {
                using Text = std::decay_t<decltype(piece)>;
                // The alias strips the const reference from the piece's type and, inside this
                // lambda, hides the Text that countsAgreeWithTheirWords uses.
                return piece + Text("abcdefg") + piece + Text("hijklmnopqrstu") + piece + Text("vw");
            };
            QTest::addRow("long text with %s", special.name)
                << around(special.text) << QByteArray() << '"' + around(special.plain) + '"'
                << '"' + around(special.escaped) + '"';
        }
    }

    void textReadsBackAsWritten() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, escaped);

        for (const auto slashes : {JsonWriter::Slashes::plain, JsonWriter::Slashes::escaped}) {
            JsonWriter writer(16, slashes);
            // The value is wrapped in an array so that QJsonDocument can read it back, since its
            // documents hold an object or an array at the top.
            writer.beginArray();
            if (bytes.isEmpty())
                writer.string(text);
            else
                writer.base64(bytes);
            writer.endArray();
            const QByteArray json = writer.take();
            QCOMPARE(json, '[' + (slashes == JsonWriter::Slashes::plain ? plain : escaped) + ']');
            // Both forms read back to the same value.
            const QJsonValue value = QJsonDocument::fromJson(json).array().first();
            // Bytes have no type of their own in JSON, so a Base64 row is compared as the string
            // that Qt's own encoder makes of the same bytes.
            QCOMPARE(value.toString(), bytes.isEmpty() ? text : QString::fromLatin1(bytes.toBase64()));
        }
    }

    void keysAreSortedAtEveryLevel() {
        QStringList runs;
        collectKeys(Json::encode(fullWorkspace()), runs);
        // Without this, a walk that found no objects would leave the loop below with nothing to
        // compare, and the test would pass.
        QVERIFY(runs.size() > 10);
        for (const QString &run : runs) {
            QStringList keys = run.split(u',');
            QStringList sorted = keys;
            // The sort goes by character code, upper case before lower case. A comma joins the
            // keys of a run, so this split holds as long as no key contains one.
            sorted.sort();
            QCOMPARE(keys, sorted);
        }
        const PublicDisplay display(QStringLiteral("lobby"), QStringLiteral("p1"),
                                    QStringLiteral("2025-03-04"));
        // The exact text pins the order at its simplest: date, mode, productionId, with no white
        // space, though the constructor takes the mode first.
        QCOMPARE(Json::encode(display),
                 QByteArray(R"({"date":"2025-03-04","mode":"lobby","productionId":"p1"})"));
    }

    void newRecordsWriteOnlyWhatIsPresent() {
        // The clock is fixed before the records are made, because a take's capturedAt and an
        // operation's createdAt are read from it at construction. The value 1000.5 is exact in
        // binary and prints the same way in the expected text.
        Clock::set([] { return 1000.5; });
        const Workspace fresh(QStringLiteral("owner"), false, 42);
        const QJsonObject workspace = QJsonDocument::fromJson(Json::encode(fresh)).object();
        for (const char *absent : {"profileDraft", "publicDisplay", "accessRevoked"})
            QVERIFY2(!workspace.contains(QLatin1String(absent)), absent);
        const QJsonObject profile = workspace.value(QLatin1String("profile")).toObject();
        // Eleven keys are written although the profile was given no values: empty texts are
        // written as "", and only the absent photo is left out.
        QCOMPARE(profile.size(), 11);
        QVERIFY(!profile.contains(QLatin1String("photoData")));
        QCOMPARE(profile.value(QLatin1String("emergencyContactRelation")), QJsonValue(QString()));
        QCOMPARE(workspace.value(QLatin1String("version")), QJsonValue(1));
        QCOMPARE(workspace.value(QLatin1String("verifiedAt")), QJsonValue(42));

        const Take take(QStringLiteral("t"), QStringLiteral("p"), QStringLiteral("a"), QStringLiteral("n"),
                        QStringLiteral("r"), 2, 3.5, QStringLiteral("f.mov"), QStringLiteral("E"));
        QCOMPARE(take.capturedAt, 1000.5);
        // Shows the whole text of a new take: favorite and recovered are written although false,
        // while the optional slate, downloadReference and serverId are missing. A new field that
        // is not optional will change this line.
        QCOMPARE(Json::encode(take),
                 QByteArray(R"({"auditionId":"a","capturedAt":1000.5,"duration":3.5,"encryptedName":"E",)"
                            R"("favorite":false,"fileName":"f.mov","id":"t","number":2,"productionId":"p",)"
                            R"("recovered":false,"role":"r","talentName":"n"})"));

        const Operation operation(QStringLiteral("o"), QStringLiteral("p"), QStringLiteral("a"),
                                  QStringLiteral("checkIn"), QString());
        const Operation other(QStringLiteral("o"), QStringLiteral("p"), QStringLiteral("a"),
                              QStringLiteral("checkIn"), QString());
        // Two operations made from the same arguments still get different ids, so equal requests
        // in a queue can be told apart.
        QVERIFY(operation.id != other.id);
        QCOMPARE(operation.id, operation.id.toUpper());
        // Thirty-six characters are a UUID's 32 hexadecimal digits and four hyphens, with no
        // braces around them. The check above asks for upper case.
        QCOMPARE(operation.id.size(), 36);
        QCOMPARE(operation.createdAt, 1000.5);
        const QJsonObject op = QJsonDocument::fromJson(Json::encode(operation)).object();
        QCOMPARE(op.value(QLatin1String("state")), QJsonValue(QStringLiteral("pending")));
        QCOMPARE(op.value(QLatin1String("attempts")), QJsonValue(0));
        QCOMPARE(op.value(QLatin1String("message")), QJsonValue(QStringLiteral("Saved on this device")));
        for (const char *absent : {"writeStarted", "confirmCheckIn", "autoSync", "serverId"})
            QVERIFY2(!op.contains(QLatin1String(absent)), absent);

        // Present-but-empty optionals are written; absent ones are not, and the two are not equal.
        Person absent(QStringLiteral("a"), QString(), QString(), QString());
        // Both people start out equal, so the inequality below comes from the two optionals alone.
        // Not being marked absent and being marked as not absent both leave a person on the
        // roster, yet they are stored differently.
        Person empty = absent;
        empty.documents = QList<SavedDocument>{};
        empty.rosterAbsent = false;
        QVERIFY(absent != empty);
        QVERIFY(absent.isOnRoster() && empty.isOnRoster());
        const QJsonObject emptyJson = QJsonDocument::fromJson(Json::encode(empty)).object();
        QCOMPARE(emptyJson.value(QLatin1String("documents")), QJsonValue(QJsonArray()));
        QCOMPARE(emptyJson.value(QLatin1String("rosterAbsent")), QJsonValue(false));
        QVERIFY(!QJsonDocument::fromJson(Json::encode(absent)).object().contains(QLatin1String("documents")));
    }

    void lenientWhereTheFormAllows() {
        const Workspace full = fullWorkspace();
        // Null in an optional key reads as absent; unknown keys are ignored.
        QByteArray json = withKey(full, QStringLiteral("accessRevoked"), QJsonValue(QJsonValue::Null));
        // fullWorkspace() sets accessRevoked to false, so an empty value here comes from the null
        // in the text.
        QVERIFY(!Json::decode<Workspace>(json).accessRevoked.has_value());
        json = withKey(full, QStringLiteral("futureKey"), QJsonValue(QStringLiteral("x")));
        QCOMPARE(Json::decode<Workspace>(json), full);
        // An unknown key is dropped, not carried along: decoding and writing again loses
        // "futureKey".
        QVERIFY(!Json::encode(Json::decode<Workspace>(json)).contains("futureKey"));
        // A version the vault will refuse still decodes.
        json = withKey(full, QStringLiteral("version"), QJsonValue(2));
        QCOMPARE(Json::decode<Workspace>(json).version, 2);
        // An empty list is accepted where a missing one is not; strictDecodingFailsTheWholeRecord
        // has the row without "takes".
        json = withKey(full, QStringLiteral("takes"), QJsonValue(QJsonArray()));
        QVERIFY(Json::decode<Workspace>(json).takes.isEmpty());
    }

    // Each row but the two written out by hand near the end starts from a valid record and breaks
    // one thing, so acceptance would point at that one rule.
    void strictDecodingFailsTheWholeRecord_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("json");
        const Workspace full = fullWorkspace();
        const Person person = full.days.first().people.first();
        const Take take = full.takes.first();
        const Evaluation evaluation = full.evaluations.first();
        const Operation operation = full.operations.first();
        // An undefined value tells withKey to remove the key, while null stays in the object as
        // null. Both must fail for a required key.
        const QJsonValue missing(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        auto s = [](const char *text) { return QJsonValue(QLatin1String(text)); };

        QTest::newRow("person without status") << "Person" << withKey(person, "status", missing);
        QTest::newRow("person without detailsSaved") << "Person" << withKey(person, "detailsSaved", missing);
        QTest::newRow("person status null") << "Person" << withKey(person, "status", null);
        QTest::newRow("person detailsSaved as text")
            << "Person" << withKey(person, "detailsSaved", s("false"));
        QTest::newRow("person id as number") << "Person" << withKey(person, "id", QJsonValue(7));
        // Four characters are the right length for a Base64 group, so this row fails for the
        // alphabet. The next one has good characters but lacks the padding: "QQ" would have to be
        // "QQ==".
        QTest::newRow("person photo not base64") << "Person" << withKey(person, "photoData", s("@@@@"));
        QTest::newRow("person photo unpadded") << "Person" << withKey(person, "photoData", s("QQ"));
        QTest::newRow("person documents as object")
            << "Person" << withKey(person, "documents", QJsonValue(QJsonObject()));
        QTest::newRow("take without recovered") << "Take" << withKey(take, "recovered", missing);
        QTest::newRow("take without encryptedName") << "Take" << withKey(take, "encryptedName", missing);
        // A whole number may be written as 3.000, but 1.5 has no integer value and must not be
        // rounded or cut.
        QTest::newRow("take number not integral") << "Take" << withKey(take, "number", QJsonValue(1.5));
        QTest::newRow("take duration as text") << "Take" << withKey(take, "duration", s("3"));
        QTest::newRow("take slate without date")
            << "Take"
            << withKey(
                   take, "slate",
                   QJsonValue(QJsonObject{{"production", "p"}, {"organization", "o"}, {"location", "l"}}));
        QTest::newRow("evaluation without strengths")
            << "Evaluation" << withKey(evaluation, "strengths", missing);
        QTest::newRow("evaluation strength not text")
            << "Evaluation" << withKey(evaluation, "strengths", QJsonValue(QJsonArray{1}));
        QTest::newRow("operation unknown state") << "Operation" << withKey(operation, "state", s("done"));
        QTest::newRow("operation without attempts") << "Operation" << withKey(operation, "attempts", missing);
        // The flag is optional, but when it is present it has to be true or false: 1 does not
        // stand for true.
        QTest::newRow("operation flag as number")
            << "Operation" << withKey(operation, "autoSync", QJsonValue(1));
        QTest::newRow("display without date")
            << "PublicDisplay" << QByteArray(R"({"mode":"kiosk","productionId":"p"})");
        // Again the length is right, four characters, but a space is not skipped: the decoder
        // takes strict Base64.
        QTest::newRow("production logo not base64")
            << "Production" << withKey(full.productions.first(), "organizationLogo", s("a b="));
        QTest::newRow("day people null") << "SessionDay" << withKey(full.days.first(), "people", null);
        // 1e12 is a whole number, so it passes the test for fractions and fails on range instead:
        // it lies far above 2147483647.
        QTest::newRow("day count too large")
            << "SessionDay" << withKey(full.days.first(), "expectedCount", QJsonValue(1e12));
        QTest::newRow("profile without email") << "Profile" << withKey(full.profile, "email", missing);
        QTest::newRow("workspace without takes") << "Workspace" << withKey(full, "takes", missing);
        QTest::newRow("workspace version as text") << "Workspace" << withKey(full, "version", s("1"));
        QTest::newRow("workspace profile null") << "Workspace" << withKey(full, "profile", null);
        QTest::newRow("workspace malformed") << "Workspace" << QByteArray(R"({"version":1,)");
        QTest::newRow("workspace not an object") << "Workspace" << QByteArray("[]");
        // A fault deep inside fails the whole document.
        QJsonObject document = QJsonDocument::fromJson(Json::encode(full)).object();
        QJsonArray days = document.value("days").toArray();
        QJsonObject day = days.first().toObject();
        QJsonArray people = day.value("people").toArray();
        QJsonObject first = people.first().toObject();
        first.remove("status");
        people.replace(0, first);
        day.insert("people", people);
        days.replace(0, day);
        document.insert("days", days);
        QTest::newRow("workspace with one person without status")
            << "Workspace" << QJsonDocument(document).toJson(QJsonDocument::Compact);
    }

    void strictDecodingFailsTheWholeRecord() {
        QFETCH(QString, type);
        QFETCH(QByteArray, json);
        // Only a JsonError passes, so a crash, another exception or a partly filled record does
        // not count as a refusal.
        QVERIFY_THROWS_EXCEPTION(JsonError, decodeAs(type, json));
    }

    void takesReadStraightFromTheirText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("direct"); // whether the direct reader takes it rather than leaving it to Qt's

        const QByteArray json = Json::encode(sampleTake());
        QTest::newRow("as written") << json << true;
        QTest::newRow("slashes escaped")
            << Json::encode(sampleTake(), 64, JsonWriter::Slashes::escaped) << true;
        QTest::newRow("escapes")
            << replaced(json,
                        {{"\"Ann Lee\"", "\"A\\u00e9\\ud83c\\udfac\\n\\t\\b\\f\\r\\\"\\\\\\/\\u0000b\""}})
            << true;
        // The characters take two, four and three bytes in UTF-8, so a reader must step over them
        // by their length.
        QTest::newRow("UTF-8") << replaced(json, {{"Ann Lee", "Zo\xc3\xab \xf0\x9f\x8e\xac \xe2\x80\x94"}})
                               << true;
        // The pairs work together: the first key is cut out at the front and put back before the
        // closing brace, with spaces, tabs and line breaks around the punctuation. A reader that
        // expects the fields in sorted order must still find it.
        QTest::newRow("white space and keys out of order")
            << replaced(json, {{"{", " \r\n{ "},
                               {"\"auditionId\":\"a-1\",", ""},
                               {"}", " , \"auditionId\"\t:\n\"a-1\" } \n"},
                               {"\"number\":3", "\"number\" : 3 "}})
            << true;
        // The unknown values nest lists and objects, so skipping one means reading to its matching
        // end. "ida" begins like the real key "id", so a key must be matched to its full length.
        QTest::newRow("unknown keys of every kind")
            << replaced(json, {{"\"id\":\"t-1\"", "\"aaa\":[true,false,null,-1.5e3,0,{\"b\":{}},[]],\"id\":"
                                                  "\"t-1\",\"ida\":{\"\\u00e9\":\"x\\/y\",\"\":-0.0}"}})
            << true;
        QTest::newRow("null optional") << replaced(json, {{"\"s/9\"", "null"}}) << true;
        // 30e-1 is 3 and 1.250E+1 is 12.5. An integer field accepts a number by its value, not by
        // its spelling.
        QTest::newRow("numbers in other forms")
            << replaced(json, {{"\"number\":3", "\"number\":30e-1"},
                               {"\"duration\":12.5", "\"duration\":1.250E+1"}})
            << true;
        QTest::newRow("whole number with zero fraction")
            << replaced(json, {{"\"number\":3", "\"number\":3.000"}}) << true;

        // Qt's parser takes these; the direct reader leaves them to it.
        QTest::newRow("repeated key")
            << replaced(json, {{"\"number\":3", "\"number\":1,\"number\":3"}}) << false;
        // From here on the JSON is odd but Qt's parser accepts it. The false column means
        // decodeDirectly returns no value, not that the take cannot be read.
        QTest::newRow("lone surrogate") << replaced(json, {{"Ann Lee", "Ann\\ud800"}}) << false;
        QTest::newRow("unknown escape") << replaced(json, {{"Ann Lee", "Ann\\a"}}) << false;
        // This C++ string holds a real tab byte, unlike the escapes row above, where the doubled
        // backslash puts the two characters \t into the JSON.
        QTest::newRow("control character") << replaced(json, {{"Ann Lee", "Ann\tLee"}}) << false;

        // Every \u escape reads as Qt's parser reads it, or is left to it: in a short value (kept in the
        // reader's table of repeated text), in a long one, and in a key. A key names a field in ASCII, so
        // escapes there only spell it or make another, unknown key.
        struct Escape {
            // text holds the escape as spelled in JSON, with its backslash. direct says whether
            // the direct reader should manage it; the same answer is expected wherever the escape
            // stands.
            const char *name;
            QByteArray text;
            bool direct;
        };
        const Escape escapes[] = {
            {"U+0080 alone", "\\u0080", true},
            {"U+00E9 among ASCII", "Zo\\u00eb Lee", true},
            {"U+07FF and U+0800", "a\\u07ffb\\u0800c", true},
            {"U+20AC", "\\u20ac 5", true},
            {"U+FFFD", "x\\ufffd", true},
            {"U+FFFF", "\\uFFFFz", true},
            {"a surrogate pair", "\\ud83c\\udfac", true},
            {"a lone high surrogate", "\\ud800", false},
            {"a lone high surrogate before text", "\\ud800A", false},
            {"a lone low surrogate", "\\udc00", false},
            {"a lone low surrogate before a high one", "\\udc00\\ud800", false},
            {"a high surrogate before an ASCII escape", "\\ud800\\u0041", false},
            {"a high surrogate before U+00E9", "\\ud800\\u00e9", false},
            {"a high surrogate before another high one", "\\ud83c\\ud83c\\udfac", false},
            {"a pair split by a one-letter escape", "\\ud83c\\n\\udfac", false},
            {"a pair split by an ASCII escape", "\\ud83c\\u0020\\udfac", false},
        };
        for (const Escape &escape : escapes) {
            QTest::addRow("%s in a short value", escape.name)
                << replaced(json, {{"Ann Lee", escape.text}}) << escape.direct;
            QTest::addRow("%s in a long value", escape.name)
                << replaced(json, {{"Ann Lee", QByteArray(40, 'L') + escape.text + "Lee"}}) << escape.direct;
            // The escape is used as the key and as its value, put in just before "id". The take
            // itself is unchanged, so a reader that confuses the key with a field would give a
            // different record.
            QTest::addRow("%s in an unknown key", escape.name)
                << replaced(json, {{"\"id\":", "\"" + escape.text + "\":\"" + escape.text + "\",\"id\":"}})
                << escape.direct;
        }
        QTest::newRow("a field's name spelled in escapes")
            << replaced(json, {{"\"talentName\"", "\"t\\u0061lent\\u004eame\""}}) << true;
    }

    // A take read straight from its text is the one Qt's parser reads; what the direct reader does not take
    // is still read.
    void takesReadStraightFromTheirText() {
        QFETCH(QByteArray, json);
        QFETCH(bool, direct);
        QVERIFY(!json.isEmpty());
        // The route through Qt's document is the reference for all rows. It throws if the row is
        // not valid after all, which fails the test, so the rows must hold JSON that Qt accepts.
        const Take throughDocument = Json::decodeThroughDocument<Take>(json);
        const std::optional<Take> directly = Json::decodeDirectly<Take>(json);
        QCOMPARE(directly.has_value(), direct);
        if (directly)
            QCOMPARE(*directly, throughDocument);
        // decode() has to give the same take by either road, so a caller does not learn which
        // reader was used.
        QCOMPARE(Json::decode<Take>(json), throughDocument);
    }

    void faultsAreNamedAsQtsParserFindsThem_data() {
        QTest::addColumn<QByteArray>("json");
        const QByteArray json = Json::encode(sampleTake());
        // Five bytes off the end remove the closing brace and part of the last value, so the text
        // stops inside the object.
        QTest::newRow("cut short") << json.left(json.size() - 5);
        QTest::newRow("text after the document") << json + " x";
        // Three ways for bytes not to be UTF-8: 0xff occurs in no sequence, c0 af spells the slash
        // in two bytes where one is due, and ed a0 80 would be U+D800, a surrogate. The direct
        // reader must notice them, not copy them through.
        QTest::newRow("not UTF-8") << replaced(json, {{"Ann Lee", "Ann \xff"}});
        QTest::newRow("overlong UTF-8") << replaced(json, {{"Ann Lee", "Ann \xc0\xaf"}});
        QTest::newRow("UTF-8 surrogate") << replaced(json, {{"Ann Lee", "Ann \xed\xa0\x80"}});
        QTest::newRow("missing required key") << replaced(json, {{"\"id\":\"t-1\",", ""}});
        QTest::newRow("null required") << replaced(json, {{"\"t-1\"", "null"}});
        QTest::newRow("text for a number") << replaced(json, {{"\"number\":3", "\"number\":\"3\""}});
        QTest::newRow("fraction for an integer") << replaced(json, {{"\"number\":3", "\"number\":3.5"}});
        // 2147483648 is one more than the largest 32-bit integer. It is whole and well formed, so
        // range is what is wrong with it.
        QTest::newRow("integer out of range") << replaced(json, {{"\"number\":3", "\"number\":2147483648"}});
        QTest::newRow("number for a Boolean") << replaced(json, {{"\"favorite\":false", "\"favorite\":0"}});
        QTest::newRow("trailing comma") << replaced(json, {{"}", ",}"}});
        QTest::newRow("missing comma") << replaced(json, {{",\"id\"", " \"id\""}});
        // JSON allows no leading zero, so 03 is a syntax error, not the number three.
        QTest::newRow("leading zero") << replaced(json, {{"\"number\":3", "\"number\":03"}});
        QTest::newRow("a list, not an object") << "[" + json + "]";
    }

    void faultsAreNamedAsQtsParserFindsThem() {
        QFETCH(QByteArray, json);
        QVERIFY(!json.isEmpty());
        // First the direct reader must return nothing for the row. Then the message of the
        // document route is taken as the expected one, and decode() must give the same: it falls
        // back and reports in Qt's terms.
        QVERIFY(!Json::decodeDirectly<Take>(json));
        const QString expected = faultOf([&] { Json::decodeThroughDocument<Take>(json); });
        QVERIFY(!expected.isEmpty());
        QCOMPARE(faultOf([&] { Json::decode<Take>(json); }), expected);
    }

    void workspacesReadStraightFromTheirText() {
        // Both sizes are used so that short and long lists pass through the direct reader, each
        // with plain and escaped slashes. Falling back is not enough here: a missing result fails
        // the test.
        for (const Workspace &workspace : {fullWorkspace(), largeWorkspace()}) {
            for (const auto slashes : {JsonWriter::Slashes::plain, JsonWriter::Slashes::escaped}) {
                const std::optional<Workspace> decoded =
                    Json::decodeDirectly<Workspace>(Json::encode(workspace, 4096, slashes));
                QVERIFY(decoded);
                QCOMPARE(*decoded, workspace);
            }
        }
    }

    // Short values read once are shared by the records that repeat them; text that only looks alike (another
    // value in the same place of the reader's table, a longer text, an empty one) is never taken for them.
    void repeatedShortValuesReadBackExactly() {
        Workspace workspace = fullWorkspace();
        // This refers to the list inside workspace, so the people added below are part of what is
        // encoded. The sample person is copied out first, because appending may move the list's
        // contents.
        RecordList<Person> &people = workspace.days.first().people;
        const Person person = people.first();
        for (int i = 0; i < 3000; ++i) {
            Person another = person;
            another.id = QStringLiteral("p-%1").arg(i);
            // The 3000 people share 700 role texts, so each text returns four or five times, with
            // hundreds of others between. A table with fewer places has to replace entries and
            // must notice that it did.
            another.role = QString::number(i % 700);
            another.location = i % 3 ? QString() : QStringLiteral("Studio %1").arg(i % 7);
            // The texts are runs of one letter, 1 to 40 long, so each is the beginning of the
            // longer ones. Comparing first characters alone would mix them up; the length has to
            // count too.
            another.status = QStringLiteral("S").repeated(1 + i % 40);
            people.append(another);
        }
        const QByteArray json = Json::encode(workspace);
        const std::optional<Workspace> decoded = Json::decodeDirectly<Workspace>(json);
        QVERIFY(decoded);
        QCOMPARE(*decoded, workspace);
        const Workspace throughDocument = Json::decodeThroughDocument<Workspace>(json);
        // QString compares a null text and an empty one as equal, so the comparison above cannot
        // tell them apart. Here the direct reader must make the same choice between the two as the
        // document route.
        for (qsizetype i = 0; i < people.size(); ++i) {
            QCOMPARE(decoded->days.first().people.at(i).location.isNull(),
                     throughDocument.days.first().people.at(i).location.isNull());
        }
    }

    void bytesAreStandardPaddedBase64() {
        // Every length through the vector path, its tail and the padding cases.
        QByteArray bytes;
        // bytes grows by one at the end of each pass, so in pass number length it holds exactly
        // that many. Lengths 0 to 99 meet the remainders 0, 1 and 2 on division by three, and so
        // no padding, "==" and "=".
        for (int length = 0; length < 100; ++length) {
            Production production(QStringLiteral("p"), QString(), QString(), false);
            production.organizationLogo = bytes;
            const QByteArray json = Json::encode(production);
            // Qt's encoder gives the expected text. An empty logo is still written, as "", and
            // must read back as equal to what was stored.
            const QByteArray expected = "\"organizationLogo\":\"" + bytes.toBase64() + '"';
            QVERIFY2(json.contains(expected), qPrintable(QString::number(length)));
            QCOMPARE(Json::decode<Production>(json), production);
            bytes.append(char(length * 37 + 11));
        }
    }

    void reusedBufferHoldsOnlyTheLatestDocument() {
        const Workspace full = fullWorkspace();
        const Workspace fresh(QStringLiteral("o"), false, 1);
        QByteArray buffer;
        Json::encodeInto(full, buffer);
        QCOMPARE(buffer, Json::encode(full));
        // The second document is much shorter than the first, so bytes left over from the longer
        // one would show at the end of the buffer.
        Json::encodeInto(fresh, buffer);
        QCOMPARE(buffer, Json::encode(fresh));
        QCOMPARE(Json::decode<Workspace>(buffer), fresh);
    }

    // The vault writes the text after room for the nonce and seals it there: the text after the room is the
    // document's, whatever the buffer held, split or not, larger or smaller than the last.
    void textFollowsTheRoomLeftBeforeIt() {
        const auto slashes = JsonWriter::Slashes::escaped;
        // One cache and one buffer serve all six writings, so what an earlier writing left in them
        // meets a later workspace. The expected text is made without either.
        JsonListCache cache;
        QByteArray buffer(3, 'x');
        // Large, small, large: the text shrinks and then grows again. The first writing also has
        // to make a three-byte buffer longer than the room itself.
        for (const Workspace &workspace : {largeWorkspace(), fullWorkspace(), largeWorkspace()}) {
            for (const bool split : {false, true}) {
                Json::encodeInto(workspace, buffer, slashes, cache, split, 12);
                const QByteArray expected = Json::encode(workspace, 4096, slashes);
                // The last argument of encodeInto, 12, is the number of bytes left free in front.
                // The size counts them, and the document starts right behind; what the twelve
                // bytes hold is not looked at.
                QCOMPARE(buffer.size(), 12 + expected.size());
                QCOMPARE(buffer.sliced(12), expected);
            }
        }
    }

    void aReusedBufferStaysItsSizeWhileACopyLives() {
        // A vault copied for work elsewhere shares its save buffer while the original saves again.
        const Workspace full = fullWorkspace();
        QByteArray buffer;
        Json::encodeInto(full, buffer);
        const qsizetype capacity = buffer.capacity();
        for (int save = 0; save < 64; ++save) {
            // While this copy lives, both arrays share one block, so writing into buffer has to
            // move to another block and leave the copy's bytes alone. The comparison after the
            // save would catch a copy that was written over.
            const QByteArray copy = buffer;
            Json::encodeInto(full, buffer);
            QCOMPARE(buffer, copy);
        }
        // If a new block were made a little larger each time, 64 saves would add up. Twice the
        // first capacity leaves room for one rounding up, not for steady growth.
        QVERIFY2(buffer.capacity() <= 2 * capacity, qPrintable(QString::number(buffer.capacity())));
    }

    void keptListTextIsTheListsOwn_data() {
        // A row only names the change; the test makes it, because several edits need the workspace
        // and the cache in a certain state first.
        QTest::addColumn<QString>("edit");
        QTest::newRow("nothing changed") << "none";
        QTest::newRow("a person changed in place") << "person";
        QTest::newRow("an operation changed in place") << "operationInPlace";
        QTest::newRow("an operation changed on a copy") << "operation";
        QTest::newRow("the first person removed in place") << "removeFirst";
        QTest::newRow("the last operation replaced in place") << "shrankAndGrew";
        QTest::newRow("the operations emptied") << "empty";
        QTest::newRow("equal days made afresh") << "afresh";
    }

    void keptListTextIsTheListsOwn() {
        QFETCH(QString, edit);
        const auto escaped = JsonWriter::Slashes::escaped;
        // This test needs the large workspace, since the lists in it must be long enough to be
        // kept. Its first three writings run before the change, so that there is kept text which
        // could wrongly be used again.
        Workspace saved = largeWorkspace();
        JsonListCache cache;
        QByteArray buffer;
        // Seen, then kept, then taken from the cache: the same bytes each time.
        for (int writing = 0; writing < 3; ++writing) {
            Json::encodeInto(saved, buffer, escaped, cache);
            QCOMPARE(buffer, Json::encode(saved, 4096, escaped));
        }
        // Makes sure the cache really holds both lists. If it held nothing, the comparisons
        // further down would pass without testing it.
        QVERIFY(cache.find(saved.days) && cache.find(saved.operations));

        // Changes in place are made while `saved` is the only holder of its lists but for the cache, as they
        // would be if nothing else held them: the cache's own copy is all that keeps the text it has from
        // standing for a list that changed. The store changes a copy.
        if (edit == QLatin1String("person")) {
            saved.days.first().people[3].bio = QStringLiteral("Changed in place");
        } else if (edit == QLatin1String("operationInPlace")) {
            saved.operations[5].message = QStringLiteral("Sending to ORV");
        } else if (edit == QLatin1String("removeFirst")) {
            saved.days.first().people.removeFirst();
        } else if (edit == QLatin1String("shrankAndGrew")) {
            // Back to the same length, in the same block.
            Operation last = saved.operations.takeLast();
            last.message = QStringLiteral("Replaced");
            // The list has its old length again and may use the same memory, so neither the size
            // nor the address shows the change. The cache must tell the lists apart in some other
            // way.
            saved.operations.append(last);
        }
        // After an edit in place, changed shares the edited lists with saved. For the remaining
        // rows the edit follows on this copy, and saved keeps the lists as first written.
        Workspace changed = saved;
        if (edit == QLatin1String("operation")) {
            changed.operations[5].message = QStringLiteral("Sending to ORV");
        } else if (edit == QLatin1String("empty")) {
            changed.operations.clear();
        } else if (edit == QLatin1String("afresh")) {
            // The new list holds equal days in storage of its own. Its text must be the same,
            // whether or not the cache recognises it.
            changed.days = QList<SessionDay>(saved.days.cbegin(), saved.days.cend());
        }
        for (int writing = 0; writing < 3; ++writing) {
            Json::encodeInto(changed, buffer, escaped, cache);
            QCOMPARE(buffer, Json::encode(changed, 4096, escaped));
        }
        QCOMPARE(Json::decode<Workspace>(buffer), changed);
        // Lists the last writings did not reach are forgotten.
        QCOMPARE(cache.find(saved.operations) != nullptr,
                 edit != QLatin1String("operation") && edit != QLatin1String("empty"));
    }

    void longListsReadTheSameWhenSplit_data() {
        QTest::addColumn<int>("count");
        // The row counts are built from the splitter's own limit, so they stay on both sides of it
        // when the limit changes.
        const int smallest = int(JsonListSplitter::smallest);
        QTest::newRow("one short of splitting") << smallest - 1;
        QTest::newRow("the shortest split") << smallest;
        QTest::newRow("one more") << smallest + 1;
        // Three times the limit plus seven is meant not to divide evenly, so parts of different
        // lengths must still join in the right order with their commas.
        QTest::newRow("parts of unequal length") << smallest * 3 + 7;
        QTest::newRow("a long day") << 10007;
    }

    void longListsReadTheSameWhenSplit() {
        QFETCH(int, count);
        Workspace saved = fullWorkspace();
        saved.days.first().people = longRoster(count);
        // Lists of lists: long inner lists at the start of the outer one are split again, the others are
        // written within their part.
        QList<QList<QString>> nested;
        // Each hundredth inner list has the splitting length, beginning with the first; the others
        // have 0 to 4 elements. Empty lists thus stand next to long ones, which tests the brackets
        // and commas where parts meet.
        for (int i = 0; i < count; ++i)
            nested.append(QList<QString>(i % 100 == 0 ? JsonListSplitter::smallest : i % 5,
                                         QStringLiteral("/%1").arg(i)));

        for (const auto slashes : {JsonWriter::Slashes::plain, JsonWriter::Slashes::escaped}) {
            // Everything in this loop is compared with text written on one thread and with no
            // cache.
            const QByteArray expected = sequential(saved, slashes);
            QCOMPARE(Json::encode(saved, 4096, slashes), expected);
            JsonWriter writer(16, slashes);
            Json::write(writer, nested);
            QCOMPARE(writer.take(), sequential(nested, slashes));

            // With the list cache: seen, then kept, then taken from it; then a person changed on a copy.
            JsonListCache cache;
            QByteArray buffer;
            for (int writing = 0; writing < 3; ++writing) {
                Json::encodeInto(saved, buffer, slashes, cache);
                QCOMPARE(buffer, expected);
            }
            QVERIFY(cache.find(saved.days));
            Workspace changed = saved;
            // One person in the middle changes, so the kept text of the days no longer fits while
            // almost all the records are the same as before. The change is made on a copy, and
            // saved stays as the cache saw it.
            changed.days.first().people[count / 2].checkinTime = QStringLiteral("2025-03-04T10:00:00Z");
            Json::encodeInto(changed, buffer, slashes, cache);
            QCOMPARE(buffer, sequential(changed, slashes));
            QCOMPARE(Json::decode<Workspace>(buffer), changed);
        }
    }

    void anElementThatCannotBeWrittenFailsItsSplitList() {
        // Whichever part holds it, and whichever thread writes that part.
        const int count = int(JsonListSplitter::smallest) * 2;
        // The first, middle and last places fall into different parts of the list, so the error
        // has to reach the caller from wherever that part was written.
        for (const int broken : {0, count / 2, count - 1}) {
            Workspace workspace = fullWorkspace();
            const Take take = workspace.takes.first();
            workspace.takes = RecordList<Take>(count, take);
            // A NaN has no JSON form, so one take makes the whole list impossible to write. Both
            // the plain and the cached road must pass the exception on, not return a text with a
            // hole in it.
            workspace.takes[broken].duration = std::numeric_limits<double>::quiet_NaN();
            QVERIFY_THROWS_EXCEPTION(JsonError, Json::encode(workspace));
            QByteArray buffer;
            JsonListCache cache;
            QVERIFY_THROWS_EXCEPTION(
                JsonError, Json::encodeInto(workspace, buffer, JsonWriter::Slashes::escaped, cache));
        }
    }

    void integersMustFitTheirField_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fits");
        // -2^63 is the smallest 64-bit integer and fits, while +2^63 is one past the largest. As a
        // double, 2^63 is exact, so a check that compares with the rounded upper limit could let
        // it in.
        QTest::newRow("smallest 64-bit") << QByteArray(R"({"bytes":-9223372036854775808,"count":0})") << true;
        QTest::newRow("2^63") << QByteArray(R"({"bytes":9223372036854775808,"count":0})") << false;
        QTest::newRow("1e19") << QByteArray(R"({"bytes":1e19,"count":0})") << false;
        QTest::newRow("largest 32-bit") << QByteArray(R"({"bytes":0,"count":2147483647})") << true;
        QTest::newRow("smallest 32-bit") << QByteArray(R"({"bytes":0,"count":-2147483648})") << true;
        QTest::newRow("2^31") << QByteArray(R"({"bytes":0,"count":2147483648})") << false;
        // 2.0 and 1e2 are written like fractions but are the whole numbers 2 and 100, so they are
        // accepted.
        QTest::newRow("integral double") << QByteArray(R"({"bytes":2.0,"count":1e2})") << true;
    }

    void integersMustFitTheirField() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fits);
        if (!fits) {
            QVERIFY_THROWS_EXCEPTION(JsonError, Json::decode<Counts>(json));
            // The rest of the test needs a decoded record, which a refused row does not have.
            return;
        }
        const Counts counts = Json::decode<Counts>(json);
        QCOMPARE(Json::decode<Counts>(Json::encode(counts)), counts);
        // Comparing Qt's objects and not the texts lets 1e2 in the row equal the 100 that the
        // encoder writes.
        QCOMPARE(QJsonDocument::fromJson(Json::encode(counts)).object(),
                 QJsonDocument::fromJson(json).object());
    }

    void nonFiniteNumbersAreNotWritten() {
        // The third argument is verifiedAt, so the NaN sits in a field of the workspace itself and
        // not inside a list.
        Workspace w(QStringLiteral("o"), false, std::numeric_limits<double>::quiet_NaN());
        QVERIFY_THROWS_EXCEPTION(JsonError, Json::encode(w));
    }

    void arrival_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("checkin");
        QTest::addColumn<QString>("checkout");
        QTest::addColumn<Arrival>("expected");
        const QString t = QStringLiteral("2025-03-04T10:00:00Z");
        // Rows give the status and the two times as stored, and the arrival that follows from
        // them. Together they fix an order: a check-out time decides first, even against NO_SHOW;
        // then come statuses that settle the matter, such as CALLBACK; a check-in time comes after
        // them and turns NO_SHOW or SCHEDULED into waiting.
        QTest::newRow("new") << "SCHEDULED"
                             << ""
                             << "" << Arrival::scheduled;
        // COMPLETED alone depends on the check-in: with a time the person is still in the room,
        // without one they are done. The CALLBACK row shows that this does not hold for the later
        // statuses.
        QTest::newRow("completed, checked in") << "COMPLETED" << t << "" << Arrival::inRoom;
        QTest::newRow("completed, not checked in") << "COMPLETED"
                                                   << ""
                                                   << "" << Arrival::done;
        QTest::newRow("checked out while no-show") << "NO_SHOW"
                                                   << "" << t << Arrival::done;
        QTest::newRow("checked out while scheduled") << "SCHEDULED" << t << t << Arrival::done;
        QTest::newRow("checked in, no-show status") << "NO_SHOW" << t << "" << Arrival::waiting;
        QTest::newRow("no-show") << "NO_SHOW"
                                 << ""
                                 << "" << Arrival::noShow;
        // Statuses are compared with their case, so "completed" is an unknown status and falls
        // back to scheduled.
        QTest::newRow("lower-case completed") << "completed"
                                              << ""
                                              << "" << Arrival::scheduled;
        // A single space counts as a check-in time. The rule asks whether the text is empty and
        // does not trim it or read it as a date.
        QTest::newRow("blank check-in counts") << "SCHEDULED"
                                               << " "
                                               << "" << Arrival::waiting;
        QTest::newRow("in progress") << "IN_PROGRESS"
                                     << ""
                                     << "" << Arrival::inRoom;
        QTest::newRow("callback, checked in") << "CALLBACK" << t << "" << Arrival::done;
        QTest::newRow("rejected after review") << "REJECTED_AFTER_REVIEW"
                                               << ""
                                               << "" << Arrival::done;
        QTest::newRow("contract generated") << "CONTRACT_GENERATED"
                                            << ""
                                            << "" << Arrival::done;
    }

    void arrival() {
        QFETCH(QString, status);
        QFETCH(QString, checkin);
        QFETCH(QString, checkout);
        QFETCH(Arrival, expected);
        Person person(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("R"));
        person.status = status;
        person.checkinTime = checkin;
        person.checkoutTime = checkout;
        QCOMPARE(person.arrival(), expected);
    }

    void arrivalTexts() {
        QStringList raws;
        for (Arrival arrival : Arrivals::allCases()) {
            raws << Arrivals::rawValue(arrival);
            // The text of a case must lead back to that same case, so no two cases may share one.
            QCOMPARE(Arrivals::fromRaw(Arrivals::rawValue(arrival)), arrival);
        }
        QCOMPARE(raws, (QStringList{"Scheduled", "Checked in", "In room", "Done", "No-show"}));
        // The lookup is case-sensitive and returns no value for a text it does not know, where a
        // default case would hide the mistake.
        QVERIFY(!Arrivals::fromRaw(QStringLiteral("scheduled")));
        QCOMPARE(Arrivals::next(Arrival::waiting), QStringLiteral("start"));
        QCOMPARE(Arrivals::actionLabel(Arrival::inRoom), QStringLiteral("Finish audition"));
        // A no-show has no next step and someone who is done has no action label, so callers must
        // expect an empty optional from both functions.
        QVERIFY(!Arrivals::next(Arrival::noShow) && !Arrivals::actionLabel(Arrival::done));
    }

    void names_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("publicName");
        QTest::newRow("plain") << "ada"
                               << "lovelace"
                               << "ada lovelace"
                               << "AL"
                               << "ada l.";
        // An accent written as a separate mark belongs to the letter before it, so an initial here
        // is two units long. Initials are put in upper case, while the public name keeps the last
        // name's letter as typed.
        QTest::newRow("decomposed accents") << "e\u0301mile"
                                            << "o\u0308stlund"
                                            << "e\u0301mile o\u0308stlund"
                                            << "E\u0301O\u0308"
                                            << "e\u0301mile o\u0308.";
        // The first sign is three characters joined into one and the second is a flag made of two.
        // Cutting at one QChar or even one code point would break them, so the first whole visible
        // character is taken.
        QTest::newRow("emoji") << "\U0001F469\u200D\U0001F3A4x"
                               << "\U0001F1EB\U0001F1F7y"
                               << "\U0001F469\u200D\U0001F3A4x \U0001F1EB\U0001F1F7y"
                               << "\U0001F469\u200D\U0001F3A4\U0001F1EB\U0001F1F7"
                               << "\U0001F469\u200D\U0001F3A4x \U0001F1EB\U0001F1F7.";
        QTest::newRow("last name only") << ""
                                        << "Cher"
                                        << "Cher"
                                        << "C"
                                        << " C.";
        // name() trims the spaces and the tab, but initials() and publicName() work on the text as
        // stored: the initial is a space, and the public name keeps its white space and ends in "
        // .".
        QTest::newRow("spaces around first") << "  Ann\t"
                                             << ""
                                             << "Ann"
                                             << " "
                                             << "  Ann\t .";
        // A line break is not among the characters name() trims, so it stays, although the row
        // before loses its tab.
        QTest::newRow("line break kept") << "Ann\n"
                                         << ""
                                         << "Ann\n"
                                         << "A"
                                         << "Ann\n .";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << " .";
    }

    void names() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        Person person(QStringLiteral("a"), first, last, QString());
        // QTEST compares with the column of that name in the current row, so these names must
        // match the ones declared in names_data.
        QTEST(person.name(), "name");
        QTEST(person.initials(), "initials");
        QTEST(person.publicName(), "publicName");
    }

    // A copy of a roster shares its people; changing one person of either copy changes that copy alone, and
    // the two still share every other person. The change of the list names only the changed person.
    void rosterCopiesShareTheirPeople() {
        RecordList<Person> roster;
        for (int index = 0; index < 5; ++index)
            roster.append(Person(QStringLiteral("a%1").arg(index), QStringLiteral("First%1").arg(index),
                                 QStringLiteral("Last"), QStringLiteral("Lead")));
        const RecordList<Person> before = roster;
        RecordList<Person> after = roster;
        // The non-const access gives after a person of its own at this place before the write.
        // Both before and roster must still show an empty time.
        after[2].checkinTime = QStringLiteral("2025-03-04T10:00:00Z");
        QCOMPARE(before.at(2).checkinTime, QString());
        QCOMPARE(roster.at(2).checkinTime, QString());
        QVERIFY(!(after == before));
        // sameRecord() asks whether both lists hold the very same record, not an equal one. Only
        // place 2 may differ, which shows that the other four were not copied.
        for (qsizetype at = 0; at < after.size(); ++at)
            QCOMPARE(after.sameRecord(before, at), at != 2);
        // Writing to a person no other copy holds changes it where it stands.
        const Person *own = &after.at(2);
        after[2].status = QStringLiteral("CHECKED_IN");
        QCOMPARE(&after.at(2), own);

        JsonWriter w(256, JsonWriter::Slashes::plain);
        Json::writeChange(w, before, after);
        const QJsonObject change = QJsonDocument::fromJson(w.take()).object();
        // The change gives the new length, the records added and a list of pairs of a place and
        // its change. For this edit it has length 5, nothing added and one entry, for place 2.
        QCOMPARE(change.value(QLatin1String("length")).toInt(), 5);
        QCOMPARE(change.value(QLatin1String("added")).toArray(), QJsonArray());
        const QJsonArray changed = change.value(QLatin1String("changed")).toArray();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).toArray().at(0).toInt(), 2);
        // The change is applied to a copy of the old list, which must then equal the new one.
        // Replaying must not write through to before, as the last check shows.
        RecordList<Person> replayed = before;
        Json::readChange(QJsonValue(change), replayed, QLatin1String("people"));
        QCOMPARE(replayed, after);
        QCOMPARE(before.at(2).checkinTime, QString());

        // Equal people made afresh compare equal; a subset shares the people it keeps.
        RecordList<Person> afresh(after.cbegin(), after.cend());
        QVERIFY(afresh == after && !afresh.sameRecord(after, 0));
        const RecordList<Person> arrived =
            after.filtered([](const Person &person) { return !person.checkinTime.isEmpty(); });
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(&arrived.at(0), &after.at(2));
    }

    // Walking two lists from one place where they hold other records to the next finds every such place:
    // over the blocks the lists share, inside a block one of them changed, and up to the shorter one's end.
    void differencesBetweenLists() {
        // Blocks hold 64 records, so 200 people fill three blocks, 0 to 63, 64 to 127 and 128 to
        // 191, and leave eight in a fourth. The places in the cases are chosen around these edges.
        RecordList<Person> roster;
        for (int index = 0; index < 200; ++index)
            roster.append(Person(QStringLiteral("a%1").arg(index), QStringLiteral("First"),
                                 QStringLiteral("Last"), QStringLiteral("Lead")));
        // Both ends are included: placesFrom(150, 198) gives 49 places.
        const auto placesFrom = [](qsizetype first, qsizetype last) {
            QList<qsizetype> places;
            for (qsizetype at = first; at <= last; ++at)
                places.append(at);
            return places;
        };
        const auto checkIn = [](QList<int> places) {
            // The places are captured by value, because the returned function runs after the outer
            // call and its argument are gone.
            return [places](RecordList<Person> &list) {
                for (const int at : places)
                    list[at].checkinTime = QStringLiteral("2025-03-04T10:00:00Z");
            };
        };
        const struct {
            // A case has a name for the failure message, the change made to a copy of the roster
            // and the places where the walk should then stop.
            const char *name;
            std::function<void(RecordList<Person> &)> change;
            QList<qsizetype> places;
        } cases[] = {
            {"nothing changed", [](RecordList<Person> &) {}, {}},
            {"one person in the second block", checkIn({70}), {70}},
            {"a block's first and last person", checkIn({64, 127}), {64, 127}},
            {"the last, partial block", checkIn({0, 199}), {0, 199}},
            {"one added at the end", [](RecordList<Person> &list) { list.append(Person()); }, {}},
            {"one taken away in the middle", [](RecordList<Person> &list) { list.removeAt(150); },
             placesFrom(150, 198)},
            {"the same people gathered again",
             [](RecordList<Person> &list) {
                 // appendFrom() takes over the records themselves, so the list gets new blocks
                 // with the same people and there is no difference to find. In the next case the
                 // people are copied, and although equal they differ at all 200 places.
                 RecordList<Person> again;
                 for (qsizetype at = 0; at < list.size(); ++at)
                     again.appendFrom(list, at);
                 list = again;
             },
             {}},
            {"equal people made afresh",
             [](RecordList<Person> &list) { list = RecordList<Person>(list.cbegin(), list.cend()); },
             placesFrom(0, 199)},
        };
        for (const auto &test : cases) {
            RecordList<Person> changed = roster;
            test.change(changed);
            QList<qsizetype> places;
            // The walk ends with the shorter list, so the person appended at place 200 is not
            // reported. Removing place 150 moves the later people down by one, so places 150 to
            // 198 all hold another record.
            const qsizetype end = std::min(roster.size(), changed.size());
            // nextDifferent() returns the first differing place from the given one on, or end if
            // there is none. Going on from at + 1 is what moves the walk forward; from at it would
            // find the same place again.
            for (qsizetype at = changed.nextDifferent(roster, 0); at < end;
                 at = changed.nextDifferent(roster, at + 1))
                places.append(at);
            QVERIFY2(places == test.places, test.name);
            QVERIFY2(changed.nextDifferent(roster, end) == end, test.name);
        }
    }

    // A count kept from list to list reads only the records that differ, and comes out as a count afresh
    // would: after a change in a copy, records added, records taken away, and another key.
    void countsFollowTheirList() {
        const auto arrived = [](const Person &person) { return !person.checkinTime.isEmpty(); };
        const auto afresh = [&](const RecordList<Person> &list) {
            return int(std::count_if(list.cbegin(), list.cend(), arrived));
        };
        RecordList<Person> roster;
        for (int index = 0; index < 6; ++index)
            roster.append(Person(QStringLiteral("a%1").arg(index), QStringLiteral("F"), QStringLiteral("L"),
                                 QStringLiteral("Lead")));
        // The counter keeps its last list and number between calls, so the calls form a sequence.
        // The first one here has nothing to build on and must count the whole roster.
        RecordCount<Person> counter;
        QCOMPARE(counter.count(roster, arrived), 0);
        // A tally by role beside it, whose values come and go.
        const auto rolesAfresh = [](const RecordList<Person> &list) {
            QHash<QString, int> counted;
            for (const Person &person : list)
                ++counted[person.role];
            return counted;
        };
        RecordTally<Person, QString> roles;
        QCOMPARE(roles.tally(roster, &Person::role), rolesAfresh(roster));
        const QString at = QStringLiteral("2025-03-04T10:00:00Z");
        // In order, the number of arrived people goes 1, 2, 1, 2, 1, 2 and then stays at 2 while a
        // role changes and changes back. Removing place 4 takes away someone who had arrived, so a
        // removed record has to be subtracted too.
        const std::function<void(RecordList<Person> &)> changes[] = {
            [&](RecordList<Person> &list) { list[1].checkinTime = at; },
            [&](RecordList<Person> &list) { list[4].checkinTime = at; },
            [&](RecordList<Person> &list) { list[1].checkinTime.clear(); },
            [&](RecordList<Person> &list) {
                Person late(QStringLiteral("a9"), QStringLiteral("F"), QStringLiteral("L"),
                            QStringLiteral("Lead"));
                late.checkinTime = at;
                list.append(late);
            },
            [&](RecordList<Person> &list) { list.removeAt(4); },
            [&](RecordList<Person> &list) { list[0].checkinTime = at; },
            [&](RecordList<Person> &list) { list[2].role = QStringLiteral("Understudy"); },
            [&](RecordList<Person> &list) { list[2].role = QStringLiteral("Lead"); },
        };
        for (const auto &change : changes) {
            // The change is made on a copy and the old roster lives on until both counts are
            // checked, so the records that did not change are shared between the two lists.
            RecordList<Person> next = roster;
            change(next);
            QCOMPARE(counter.count(next, arrived), afresh(next));
            QCOMPARE(roles.tally(next, &Person::role), rolesAfresh(next));
            roster = next;
        }
        // Understudy came and went, and the tally must not keep it with a zero, or it would differ
        // from this map. One person was added and one removed, so there are six again.
        QCOMPARE(roles.tally(roster, &Person::role), (QHash<QString, int>{{QStringLiteral("Lead"), 6}}));
        QCOMPARE(afresh(roster), 2);
        // Another key counts afresh with its own rule.
        QCOMPARE(counter.count(
                     roster, [](const Person &person) { return person.id.endsWith(QLatin1Char('9')); },
                     QStringLiteral("other")),
                 1);
    }

    void dayIdIsDerived() {
        SessionDay day(QStringLiteral("p1"), QStringLiteral("2025-03-04"), {}, std::nullopt, 0);
        QCOMPARE(day.id(), QStringLiteral("p1:2025-03-04"));
        // The id is put together from the production and the date when asked for, so it follows a
        // changed date at once. It is not stored either, so no written id can contradict the two
        // fields.
        day.date = QStringLiteral("2025-03-05");
        QCOMPARE(day.id(), QStringLiteral("p1:2025-03-05"));
        QVERIFY(!Json::encode(day).contains("\"id\""));
    }

    void errorTexts() {
        // An invalid error shows the text it was given, even an empty one, and puts no general
        // message in its place.
        QCOMPARE(DudidirError::invalid(QString()).errorDescription(), QString());
        const DudidirError refused = DudidirError::refused(404, QStringLiteral("Not here."));
        QCOMPARE(refused.errorDescription(), QStringLiteral("Not here."));
        QCOMPARE(refused.status(), 404);
        QCOMPARE(refused.kind(), DudidirError::Kind::refused);
        QCOMPARE(
            DudidirError::expired().errorDescription(),
            QStringLiteral("Connect and sign in again to unlock this workspace. Your saved work is still on "
                           "this device."));
        QCOMPARE(DudidirError::scope().errorDescription(),
                 QStringLiteral("This item is outside the current account or production."));
        QCOMPARE(DudidirError::changed().errorDescription(),
                 QStringLiteral("The signed-in account changed. Please try again."));
        // what() returns bytes that must be read as UTF-8 to give the same text as
        // errorDescription().
        QCOMPARE(QString::fromUtf8(DudidirError::changed().what()),
                 DudidirError::changed().errorDescription());
    }

    void environment() {
        QCOMPARE(DudidirEnvironment::apiBase, QStringLiteral("https://api.orvanel.example/api"));
        // The API base must not end in a slash, while the update base further down does, so the
        // two are joined with a path in different ways.
        QVERIFY(!DudidirEnvironment::apiBase.endsWith(u'/'));
        QCOMPARE(DudidirEnvironment::webOrigin, QStringLiteral("https://") + DudidirEnvironment::webHost);
        QCOMPARE(DudidirEnvironment::callback, QStringLiteral("orv-casting://auth-callback"));
        QCOMPARE(DudidirEnvironment::callbackScheme, QStringLiteral("orv-casting"));
        QCOMPARE(DudidirEnvironment::channel, QStringLiteral("production"));
        QCOMPARE(DudidirEnvironment::storageFolder, QStringLiteral("ORV Voridez Workspace"));
        QCOMPARE(DudidirEnvironment::credentialService,
                 QStringLiteral("com.orvanel.dudidir.workspace.production"));
        QCOMPARE(DudidirEnvironment::updateBase,
                 QStringLiteral("https://downloads.orvanel.example/dudidir/native/production/"));
        QCOMPARE(DudidirEnvironment::updatePrefix, QStringLiteral("ORV-Voridez-"));
        QCOMPARE(DudidirEnvironment::label, QStringLiteral("ORV"));
    }

    void profileChanges_data() {
        // A row names the field, the value typed into it and the message expected. The same field
        // can fail on several grounds, so the message also shows which check came first.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error"); // empty: accepted
        const QString name = QStringLiteral("Enter your first and last name.");
        const QString tooLong = QStringLiteral("A profile field is too long.");
        const QString phone = QStringLiteral("Enter a valid phone number.");
        const QString email = QStringLiteral("Enter a valid emergency contact email.");
        QTest::newRow("first name of spaces") << "firstName"
                                              << "   " << name;
        QTest::newRow("last name of tabs") << "lastName"
                                           << "\t \t" << name;
        QTest::newRow("first name of line breaks") << "firstName"
                                                   << "\n\r\n"
                                                   << name;
        QTest::newRow("last name of mixed white space") << "lastName"
                                                        << " \n\t " << name;
        // The limit of 200 is itself allowed, and 201 is refused.
        QTest::newRow("department of 200") << "department" << QString(200, u'x') << "";
        QTest::newRow("department of 201") << "department" << QString(201, u'x') << tooLong;
        // Each of these letters is an e and a separate accent, so the text has 400 QChars but 200
        // visible characters. It is accepted, so the length goes by visible characters.
        QTest::newRow("200 accented letters") << "position" << QStringLiteral("e\u0301").repeated(200) << "";
        // This text has no @ either, yet the message is about length, so the length is checked
        // before the form. The next row has 310 letters and the ten characters of "@b.example",
        // exactly the 320 allowed.
        QTest::newRow("email of 321") << "emergencyContactEmail" << QString(321, u'a') << tooLong;
        QTest::newRow("email of 320")
            << "emergencyContactEmail" << QString(310, u'a') + QStringLiteral("@b.example") << "";
        QTest::newRow("formatted phone") << "phone"
                                         << "+1 (555) 123-4567"
                                         << "";
        QTest::newRow("seven digits") << "alternatePhone"
                                      << "5551234"
                                      << "";
        // "12-345" has six characters but five digits, and is refused; the row above shows that
        // seven plain digits are enough.
        QTest::newRow("six digits and hyphens") << "phone"
                                                << "12-345" << phone;
        QTest::newRow("phone with letters") << "emergencyContactPhone"
                                            << "555-CALL-NOW" << phone;
        QTest::newRow("26 digits") << "phone" << QString(26, u'1') << phone;
        // This is as long as the refused row before it, 26 characters, but the plus sign is not
        // counted as a digit, so 25 is still accepted.
        QTest::newRow("25 digits after plus") << "phone"
                                              << "+" + QString(25, u'1') << "";
        // There are seven digits here, enough by number, but they are not the ASCII ones, and the
        // check accepts no others.
        QTest::newRow("arabic-indic digits") << "phone"
                                             << "\u0665\u0665\u0665\u0661\u0662\u0663\u0664" << phone;
        QTest::newRow("valid email") << "emergencyContactEmail"
                                     << "kin@example.org"
                                     << "";
        QTest::newRow("email without dot") << "emergencyContactEmail"
                                           << "kin@example" << email;
        QTest::newRow("email with space") << "emergencyContactEmail"
                                          << "k in@example.org" << email;
        // The non-breaking space counts as white space, just as the ordinary space in the row
        // before.
        QTest::newRow("email with non-breaking space") << "emergencyContactEmail"
                                                       << "k\u00A0in@example.org" << email;
    }

    void profileChanges() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, error);
        // Both names are filled in first, because changes() refuses a profile without them, and
        // the rows about other fields would then fail for the wrong reason.
        Profile previous;
        previous.firstName = QStringLiteral("Ada");
        previous.lastName = QStringLiteral("Lovelace");
        Profile edited = previous;
        // The table leads from a row's key to the member of edited that it names. A key missing
        // here would give a null pointer, and the assignment below writes through it, so a row for
        // a new field needs an entry.
        const QHash<QString, QString *> fields{
            {"firstName", &edited.firstName},
            {"lastName", &edited.lastName},
            {"phone", &edited.phone},
            {"alternatePhone", &edited.alternatePhone},
            {"department", &edited.department},
            {"position", &edited.position},
            {"emergencyContactPhone", &edited.emergencyContactPhone},
            {"emergencyContactEmail", &edited.emergencyContactEmail},
        };
        *fields.value(key) = value;
        const Profile before = edited;
        try {
            const auto changes = edited.changes(previous);
            // This line is reached when nothing was thrown, so a row that expects a message fails
            // here.
            QVERIFY2(error.isEmpty(), "expected a refusal");
            // The map holds the edited field alone, with its value trimmed. An accepted row must
            // therefore differ from the empty field it started with.
            QCOMPARE(changes, (QMap<QString, QString>{{key, value.trimmed()}}));
        } catch (const DudidirError &e) {
            QCOMPARE(e.kind(), DudidirError::Kind::invalid);
            QCOMPARE(e.errorDescription(), error);
        }
        // Whether it returned or threw, changes() must leave the profile as typed: the trimmed
        // value appears in the result, not in the record.
        QCOMPARE(edited, before);
    }

    void profileChangesReportOnlyRealChanges() {
        Profile previous;
        previous.firstName = QStringLiteral("Ada");
        previous.lastName = QStringLiteral("Lovelace");
        previous.position = QStringLiteral("Director");

        Profile edited = previous;
        // The email and the photo differ now, but changes() does not report either, so the result
        // stays empty.
        edited.email = QStringLiteral("new@example.org");
        edited.photoData = QByteArray("jpeg");
        QVERIFY(edited.changes(previous).isEmpty());

        // After trimming, the edited value equals the stored "Director", so white space around it
        // is no change.
        edited.position = QStringLiteral("  Director \n");
        QVERIFY(edited.changes(previous).isEmpty());

        // Trimmed values are compared with the stored value as it is.
        previous.department = QStringLiteral("Casting ");
        edited.department = QStringLiteral("Casting ");
        edited.firstName = QStringLiteral(" Ada\n");
        QCOMPARE(edited.changes(previous), (QMap<QString, QString>{{"department", "Casting"}}));

        // Clearing a field is a change as well, reported as an empty value and not left out.
        edited.position.clear();
        QCOMPARE(edited.changes(previous),
                 (QMap<QString, QString>{{"department", "Casting"}, {"position", QString()}}));

        // The name check comes first, whatever else is wrong.
        edited.phone = QStringLiteral("x");
        // The phone and the last name are both wrong at this point, and the message must be the
        // one about the name.
        edited.lastName = QStringLiteral(" ");
        QVERIFY_THROWS_EXCEPTION(DudidirError, edited.changes(previous));
        try {
            edited.changes(previous);
        } catch (const DudidirError &e) {
            QCOMPARE(e.errorDescription(), QStringLiteral("Enter your first and last name."));
        }
    }

    void profileName() {
        Profile profile;
        profile.firstName = QStringLiteral("Ada");
        // With one name missing, no space may remain at either side of the other.
        QCOMPARE(profile.name(), QStringLiteral("Ada"));
        profile.firstName.clear();
        profile.lastName = QStringLiteral("Lovelace");
        QCOMPARE(profile.name(), QStringLiteral("Lovelace"));
    }

    void equalityIsOrdered() {
        Workspace a = fullWorkspace();
        Workspace b = a;
        QCOMPARE(a, b);
        // The two workspaces hold the same operations in another order, and that is enough to make
        // them differ.
        std::swap(b.operations[0], b.operations[1]);
        QVERIFY(a != b);
    }

    // A count and the words that agree with it: the singular for exactly one, the plural for every other
    // count, zero included; the number in plain digits.
    void countsAgreeWithTheirWords_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("many");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "item remains"
                              << "items remain"
                              << "0 items remain";
        QTest::newRow("one") << qint64(1) << "item remains"
                             << "items remain"
                             << "1 item remains";
        QTest::newRow("two") << qint64(2) << "item remains"
                             << "items remain"
                             << "2 items remain";
        // The choice goes by the whole number and not by its last digit, so 11 and 21 take the
        // plural, which some languages would treat otherwise.
        QTest::newRow("eleven, not one") << qint64(11) << "role"
                                         << "roles"
                                         << "11 roles";
        QTest::newRow("twenty-one, not one") << qint64(21) << "role"
                                             << "roles"
                                             << "21 roles";
        QTest::newRow("no grouping") << qint64(12345) << "reminder"
                                     << "reminders"
                                     << "12345 reminders";
        QTest::newRow("irregular plural") << qint64(1) << "person"
                                          << "people"
                                          << "1 person";
        QTest::newRow("irregular plural, many") << qint64(3) << "person"
                                                << "people"
                                                << "3 people";
        // Five thousand million is more than the 4294967296 values of 32 bits, so a count narrowed
        // to int on the way would print another number.
        QTest::newRow("past 32 bits") << qint64(5'000'000'000) << "downloaded recording"
                                      << "downloaded recordings"
                                      << "5000000000 downloaded recordings";
    }

    // A list of records kept in blocks reads and changes as one QList of them would, across the blocks'
    // edges, and a copy shares every record and every block the change did not reach.
    void recordListsActAsOneList() {
        constexpr qsizetype block = RecordList<Person>::block;
        // The first name is the record's number as text, so a record can be recognised by it after
        // it has moved.
        const auto person = [](int n) {
            return Person(QStringLiteral("a-%1").arg(n), QString::number(n), QStringLiteral("Ruiz"),
                          QStringLiteral("Lead"));
        };
        RecordList<Person> list;
        QList<Person> plain;
        // Three full blocks and five more records make 197, so the list ends in a partly filled
        // block. From here on each change is made to both lists.
        for (int n = 0; n < 3 * block + 5; ++n) {
            list.append(person(n));
            plain.append(person(n));
        }
        // Compares size, forward order, reverse order and access by place, since these may cross
        // the blocks' edges in different ways. The step's name tells which change broke the match.
        const auto same = [&](const char *step) {
            QVERIFY2(list.size() == plain.size(), step);
            QVERIFY2(QList<Person>(list.cbegin(), list.cend()) == plain, step);
            QVERIFY2(QList<Person>(list.crbegin(), list.crend()) ==
                         QList<Person>(plain.crbegin(), plain.crend()),
                     step);
            for (qsizetype i = 0; i < plain.size(); ++i)
                QVERIFY2(list.at(i) == plain.at(i), step);
        };
        same("appended");

        const RecordList<Person> before = list;
        // This is the first record of the second block, number 64. Writing to it must separate
        // that record alone, and the earlier copy goes on showing "64".
        list[block].firstName = QStringLiteral("Changed");
        plain[block].firstName = QStringLiteral("Changed");
        same("one record changed");
        QCOMPARE(before.at(block).firstName, QStringLiteral("64"));
        QVERIFY(!list.isSharedWith(before));
        for (qsizetype i = 0; i < list.size(); ++i)
            QCOMPARE(list.sameRecord(before, i), i != block);

        // Record 63 closes the first block, so taking it away leaves a gap at an edge. The prepend
        // that follows puts a record in front of all the others.
        list.removeAt(block - 1);
        plain.removeAt(block - 1);
        same("removed at the end of a block");
        list.prepend(person(-1));
        plain.prepend(person(-1));
        same("prepended");
        list.removeIf([](const Person &p) { return p.firstName.endsWith(QLatin1Char('3')); });
        plain.removeIf([](const Person &p) { return p.firstName.endsWith(QLatin1Char('3')); });
        same("removed here and there");
        // Names are compared as text, so "10" comes before "2", and the sort moves records between
        // blocks.
        list.sort([](const Person &a, const Person &b) { return a.firstName < b.firstName; });
        std::stable_sort(plain.begin(), plain.end(),
                         [](const Person &a, const Person &b) { return a.firstName < b.firstName; });
        same("sorted");
        // Sixty-five records leave a single one in the second block. Removing it leaves one full
        // block, and the append after that has to open a new one.
        list.resize(block + 1);
        plain.resize(block + 1);
        same("cut to one block and one record");
        list.removeLast();
        plain.removeLast();
        same("back to one full block");
        list.append(person(500));
        plain.append(person(500));
        same("a record after a full block");
        // The ranges QList::mid() takes, out of bounds too.
        const QList<std::pair<qsizetype, qsizetype>> ranges{
            {block - 2, 3}, {block - 2, -1}, {0, 1}, {-3, 5}, {-3, -1}, {-5, 2}, {2, 1000}, {500, 1}};
        for (const auto &[position, length] : ranges) {
            const QList<Person> part = plain.mid(position, length);
            QCOMPARE(list.mid(position, length), RecordList<Person>(part.cbegin(), part.cend()));
        }
        // The copy taken at the start has gone through none of this: it still has 197 records, and
        // record 63 is in its place though it was removed from the other list.
        QCOMPARE(before.size(), 3 * block + 5);
        QCOMPARE(before.at(block - 1).firstName, QStringLiteral("63"));
    }

    void countsAgreeWithTheirWords() {
        QFETCH(qint64, count);
        QFETCH(QString, one);
        QFETCH(QString, many);
        QFETCH(QString, text);
        QCOMPARE(Text::counted(count, one, many), text);
    }
};

// Makes a main function with a QCoreApplication, so the tests run without a display. The moc
// output is included after it because a class with Q_OBJECT in a .cpp file needs its generated
// code in the same unit.
QTEST_GUILESS_MAIN(ModelsTest)
#include "tst_models.moc"
