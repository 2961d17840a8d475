/*
 * Checks the view logic as plain decisions and the list models by the signals they send. Many
 * tests ask twice: first a static function with C++ records, then the member function with the
 * maps or handles QML passes, and expect the same answer. The later tests hand KeyedListModel one
 * list after another and compare the number and range of its signals, or a list of keys rebuilt
 * from those signals, with the rows expected. The last one puts the model behind a real ListView.
 */
#include "DudidirEnvironment.h"
#include "EnglishLocale.h"
#include "Instant.h"
#include "WorkspaceFixture.h"
#include "shell/LabelFormat.h"
#include "shell/PortraitImageProvider.h"
#include "store/ChoiceListModel.h"
#include "store/KeyedListModel.h"
#include "store/RecordVariant.h"
#include "views/CheckInCodeViewLogic.h"
#include "views/MetricLogic.h"
#include "views/PersonRowLogic.h"
#include "views/PortraitLogic.h"
#include "views/ProductionsViewLogic.h"
#include "views/ScreenViewLogic.h"
#include "views/SessionsViewLogic.h"
#include "views/TodayViewLogic.h"

#include "QmlPage.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <random>

namespace {

// 24 lower-case hex digits. The check-in code tests derive the forms that do not count from it,
// one in upper case and one cut to 23 characters.
const QString token = QStringLiteral("0123456789abcdef01234567");

// The name is fixed, so texts made from it can be written out in the tests: "Ada Quill" and the
// initials "AQ". The id and the role are what vary.
Person named(const QString &id, const QString &role) {
    Person person(id, QStringLiteral("Ada"), QStringLiteral("Quill"), role);
    person.scheduledTime = formatInstant(WorkspaceFixture::now);
    return person;
}

RecordList<Person> withRoles(const QStringList &roles) {
    RecordList<Person> people;
    // The id comes from the number of people so far, so two people of one role still differ:
    // "Owen", "Owen" gives p-0 and p-1.
    for (const QString &role : roles)
        people.append(named(QStringLiteral("p-%1").arg(people.size()), role));
    return people;
}

const Person &fixturePerson(const QString &id) {
    // Static because a reference into it is returned; a local workspace would be gone by the time
    // the caller reads the person. Tests that change a person copy it first.
    static const Workspace workspace = WorkspaceFixture::workspace();
    return WorkspaceFixture::personOf(workspace, id);
}

// People of these ids, each named after it.
RecordList<Person> peopleOf(const QStringList &ids) {
    RecordList<Person> out;
    for (const QString &id : ids)
        out.append(Person(id, "First " + id, "Last", "Role"));
    return out;
}

// A row a page's logic works out, counting the maps views asked of it.
struct Line {
    QString id;
    int value = 0;

    // One counter for all lines, copies held by a model included. Being static, it can be raised
    // in the const map(). A test that counts has to set it to 0 first.
    static inline int shown = 0;

    // Compares id and value; the static counter takes no part, so having been read does not make a
    // row differ.
    bool operator==(const Line &) const = default;
    QVariantMap map() const {
        ++shown;
        return {{"id", id}, {"text", QStringLiteral("Line %1").arg(value)}, {"value", value}};
    }
};

QList<Line> lines(int count) {
    QList<Line> out;
    for (int at = 0; at < count; ++at)
        out.append({QString::number(at), at});
    return out;
}

// A real picture, encoded in memory. It is one flat colour, so a pixel in the middle is still red
// after the picture is scaled to another size.
QByteArray png() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The decisions of the page frame, the shared blocks, the person row, the check-in code sheet and the today,
// productions and sessions pages, as tables.
class TstAppViews : public QObject {
    Q_OBJECT

    EnglishLocale m_english;
    // Qt Test runs all tests on one object of this class, so whatever a logic object remembers
    // passes from one test to the next. Tests that depend on what is remembered hand over all
    // their steps themselves or use an object of their own.
    ScreenViewLogic frame;
    PortraitLogic portrait;
    MetricLogic metric;
    PersonRowLogic rows;
    CheckInCodeViewLogic code;
    TodayViewLogic today;
    ProductionsViewLogic productions;
    SessionsViewLogic sessions;

    // The last argument says whether the production may be edited; the person row and today's
    // record button treat the two productions differently because of it.
    const Production editable{QStringLiteral("p-1"), QStringLiteral("Harbour"), QStringLiteral("Org"), true};
    const Production viewOnly{QStringLiteral("p-ro"), QStringLiteral("Archive"), QStringLiteral("Org"),
                              false};

private slots:
    // --- the page frame ---

    void titles_data() {
        QTest::addColumn<Screen::Page>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("headerButtons");
        QTest::addColumn<QString>("type");
        // The table is written out and not derived from Screen::Page, so a new page is checked
        // only once it has a line here. The roster and the check-in sheet are two pages with
        // different titles but one type, RosterView. Header buttons belong to today, the roster
        // and the sheet.
        const struct {
            Screen::Page page;
            const char *title;
            bool buttons;
            const char *type;
        } cases[] = {
            {Screen::today, "Your casting day", true, "TodayView"},
            {Screen::productions, "Productions", false, "ProductionsView"},
            {Screen::sessions, "Sessions", false, "SessionsView"},
            {Screen::roster, "Session room", true, "RosterView"},
            {Screen::talent, "Talent", false, "TalentView"},
            {Screen::record, "Record", false, "RecordView"},
            {Screen::recordings, "Recordings", false, "RecordingsView"},
            {Screen::compare, "Compare", false, "CompareView"},
            {Screen::selects, "Selects", false, "SelectsView"},
            {Screen::wrap, "Wrap", false, "WrapView"},
            {Screen::reports, "Reports", false, "ReportsView"},
            {Screen::uploads, "Sync & storage", false, "SyncView"},
            {Screen::profile, "My profile", false, "ProfileView"},
            {Screen::script, "Script reader", false, "ScriptView"},
            {Screen::lobby, "Lobby board", false, "LobbyView"},
            {Screen::sheet, "Check-in sheet", true, "RosterView"},
            {Screen::kiosk, "Self check-in", false, "KioskView"},
        };
        // The title doubles as the name of the row, which tells in a failure which page was meant.
        for (const auto &one : cases)
            QTest::newRow(one.title) << one.page << one.title << one.buttons << one.type;
    }

    void titles() {
        QFETCH(Screen::Page, page);
        QFETCH(QString, title);
        QFETCH(bool, headerButtons);
        QFETCH(QString, type);
        QCOMPARE(frame.title(page), title);
        QCOMPARE(frame.hasHeaderButtons(page), headerButtons);
        QCOMPARE(frame.pageType(page), type);
    }

    // "Open room" is filled on today's page alone: in the room and on its check-in sheet the page's own
    // action is the one filled button.
    void openRoomRole() {
        QCOMPARE(frame.openRoomRole(Screen::today), "primary");
        QCOMPARE(frame.openRoomRole(Screen::roster), "secondary");
        QCOMPARE(frame.openRoomRole(Screen::sheet), "secondary");
    }

    void subtitles_data() {
        QTest::addColumn<Screen::Page>("page");
        QTest::addColumn<bool>("hasProduction");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("subtitle");
        // Made by the same function the app uses for labels, so these rows check how the line is
        // put together and not how a date is written.
        const QString date = calendarLabel(WorkspaceFixture::date);
        QTest::newRow("today") << Screen::today << true << QStringList() << date + " · Harbour";
        QTest::newRow("today without a production")
            << Screen::today << false << QStringList() << date + " · Choose a production";
        // Roles are compared exactly: "Lead" and "lead" are two roles, the second "Lead" adds
        // none, so three people give two roles.
        QTest::newRow("roster, roles differing in case")
            << Screen::roster << true << QStringList{"Lead", "lead", "Lead"}
            << "3 talent · 2 roles · changes save on this device";
        QTest::newRow("roster, one role") << Screen::roster << true << QStringList{"Owen", "Owen", "Owen"}
                                          << "3 talent · 1 role · changes save on this device";
        QTest::newRow("roster, an empty role counts") << Screen::roster << true << QStringList{"", "Owen"}
                                                      << "2 talent · 2 roles · changes save on this device";
        // The roster's line does not mention the production, so it reads the same without one, and
        // zero takes the plural.
        QTest::newRow("roster, nobody")
            << Screen::roster << false << QStringList() << "0 talent · 0 roles · changes save on this device";
        QTest::newRow("sessions") << Screen::sessions << true << QStringList()
                                  << "Prepare the day while connected. Carry the room with you.";
        QTest::newRow("sync") << Screen::uploads << true << QStringList()
                              << "Local storage and ORV acceptance are tracked separately.";
        QTest::newRow("sheet") << Screen::sheet << true << QStringList{"Owen"}
                               << "A clear arrival list for the front desk.";
        QTest::newRow("profile") << Screen::profile << true << QStringList()
                                 << "Your personal details, edited here in Voridez.";
        // These pages have no line of their own: they show the title of the production, or the
        // name of the app when none is chosen.
        for (const Screen::Page page :
             {Screen::productions, Screen::talent, Screen::record, Screen::lobby, Screen::kiosk}) {
            // The title goes in through %s because addRow reads its first argument as a printf
            // format; a percent sign in a title would otherwise be taken for a placeholder.
            QTest::addRow("%s", qPrintable(Screen::title(page)))
                << page << true << QStringList() << "Harbour";
            QTest::addRow("%s without a production", qPrintable(Screen::title(page)))
                << page << false << QStringList() << "ORV Voridez";
        }
    }

    void subtitles() {
        QFETCH(Screen::Page, page);
        QFETCH(bool, hasProduction);
        QFETCH(QStringList, roles);
        QFETCH(QString, subtitle);
        const std::optional<Production> production = hasProduction ? std::optional(editable) : std::nullopt;
        // The static function takes the records themselves; the two calls after it go the way QML
        // does.
        QCOMPARE(ScreenViewLogic::subtitle(page, WorkspaceFixture::date, production, withRoles(roles)),
                 subtitle);
        // QML hands the same over as the store's maps.
        QCOMPARE(frame.subtitle(page, WorkspaceFixture::date, RecordVariant::optional(production),
                                RecordVariant::list(withRoles(roles))),
                 subtitle);
        // The roster as one handle instead of a list with a map for each person. Both forms have
        // to be understood and give the same line.
        QCOMPARE(frame.subtitle(page, WorkspaceFixture::date, RecordVariant::optional(production),
                                RecordVariant::handle(withRoles(roles))),
                 subtitle);
    }

    // The session room's subtitle is worked out again from every new roster, a check-in's too, and follows
    // any change of role, however the roles are held.
    void rosterSubtitleFollowsEveryRole() {
        // One object takes all the rosters of this test, so a count wrongly kept from the roster
        // before would show in the next step.
        ScreenViewLogic logic;
        const auto shown = [&logic](const RecordList<Person> &people) {
            return logic.subtitle(Screen::roster, WorkspaceFixture::date, QVariant(),
                                  RecordVariant::handle(people));
        };
        // Builds the expected line. Only exactly one role takes the singular, so line(1, 1) says
        // "1 role" and line(0, 0) says "0 roles".
        const auto line = [](int talent, int roles) {
            return QStringLiteral("%1 talent · %2 · changes save on this device")
                .arg(talent)
                .arg(roles == 1 ? QStringLiteral("1 role") : QStringLiteral("%1 roles").arg(roles));
        };
        RecordList<Person> people = withRoles({"Lead", "Chorus", "Lead"});
        QCOMPARE(shown(people), line(3, 2));
        // A check-in changes a record but no role, so the line stays at 3 talent and 2 roles.
        people[1].checkinTime = "2026-03-04T09:00:00Z";
        QCOMPARE(shown(people), line(3, 2));
        // Lead, Chorus and Narrator make three roles. Turning the last into Chorus below leaves
        // Lead and Chorus, two again, although the number of people never moves.
        people[2].role = "Narrator";
        QCOMPARE(shown(people), line(3, 3));
        people[2].role = "Chorus";
        QCOMPARE(shown(people), line(3, 2));
        // A new list of the same length as the one before it, but with three roles: the length
        // alone cannot tell that nothing changed.
        QCOMPARE(shown(withRoles({"Lead", "Chorus", "Narrator"})), line(3, 3));
        QCOMPARE(shown(withRoles({"Lead"})), line(1, 1));
        QCOMPARE(shown({}), line(0, 0));
        // After all the handles the same object gets a plain list of maps, and must count that
        // list: two people, one role.
        QCOMPARE(logic.subtitle(Screen::roster, WorkspaceFixture::date, QVariant(),
                                RecordVariant::list(withRoles({"Lead", "Lead"}))),
                 line(2, 1));
    }

    void headerButtons() {
        QCOMPARE(frame.prepareTitle(false), "Save session locally");
        QCOMPARE(frame.prepareTitle(true), "Preparing…");
        // The buttons work only when the flag is false and the production id is not empty; either
        // one alone turns them off.
        QVERIFY(frame.headerButtonsEnabled(false, "p-1"));
        QVERIFY(!frame.headerButtonsEnabled(true, "p-1"));
        QVERIFY(!frame.headerButtonsEnabled(false, ""));
    }

    // --- shared blocks ---

    void portraitColor_data() {
        // The tone comes from the sum of the UTF-8 bytes of the initials, divided by 4: remainder
        // 0 is accent, 1 green, 2 blue and 3 purple. "AB" is 65 + 66 = 131, which leaves 3. No
        // initials sum to 0 and so give accent.
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("tone");
        QTest::newRow("none") << ""
                              << "accent";
        QTest::newRow("AB: 131, remainder 3") << "AB"
                                              << "purple";
        QTest::newRow("AA: 130, remainder 2") << "AA"
                                              << "blue";
        QTest::newRow("A: 65, remainder 1") << "A"
                                            << "green";
        QTest::newRow("AC: 132, remainder 0") << "AC"
                                              << "accent";
        // Ö is C3 96 in UTF-8: 195 + 150 + 65 = 410, remainder 2; as one UTF-16 unit it would give another.
        QTest::newRow("a two-byte letter adds both bytes") << "ÖA"
                                                           << "blue";
    }

    void portraitColor() {
        QFETCH(QString, initials);
        QFETCH(QString, tone);
        QCOMPARE(portrait.color(initials), tone);
    }

    void portraitSource_data() {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<bool>("image");
        QTest::newRow("absent") << QVariant() << false;
        // A valid QVariant that holds a null pointer, as opposed to the invalid one above. QML's
        // null and undefined arrive in these two forms, and neither is a picture.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("not Base64") << QVariant(QStringLiteral("**")) << false;
        // This text is proper Base64, so decoding succeeds and it is the picture itself that
        // cannot be read. Both steps have to work before there is a source.
        QTest::newRow("bytes that are no picture")
            << QVariant(QString::fromLatin1(QByteArray("hello").toBase64())) << false;
        QTest::newRow("a picture") << QVariant(QString::fromLatin1(png().toBase64())) << true;
    }

    void portraitSource() {
        QFETCH(QVariant, data);
        QFETCH(bool, image);
        const QUrl source = portrait.source(data);
        // An empty address is how source() says that there is nothing to draw.
        QCOMPARE(!source.isEmpty(), image);
        if (!image)
            return;
        // The provider draws the picture as a rounded square of the requested side.
        PortraitImageProvider provider;
        QSize size;
        const QImage drawn = provider.requestImage(source.toString().section('/', 3), &size, QSize(40, 40));
        QCOMPARE(size, QSize(40, 40));
        QCOMPARE(drawn.pixelColor(20, 20), QColor(Qt::red));
        // The corner lies outside the rounded square and so is transparent, although the picture
        // itself is opaque.
        QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);
    }

    // Initials stand on a gradient from the deeper colour at the top left to the paler one at the bottom
    // right, in the portrait's rounded square; an address whose colours do not read draws nothing.
    void portraitGround() {
        const QColor deep(0x20, 0x40, 0xa0);
        const QColor pale(0xe0, 0xe8, 0xf8);
        const QUrl source = portrait.ground(deep, pale);
        // Both colours travel in the address as alpha, red, green and blue in hex: the opaque 20,
        // 40, a0 becomes ff2040a0. The provider needs nothing else to draw the ground.
        QCOMPARE(source.toString(), "image://portrait/ground/ff2040a0-ffe0e8f8");
        PortraitImageProvider provider;
        QSize size;
        const QImage drawn = provider.requestImage(source.toString().section('/', 3), &size, QSize(80, 80));
        QCOMPARE(size, QSize(80, 80));
        QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(drawn.pixelColor(79, 79).alpha(), 0);
        // Two points on the diagonal, at equal distances from the middle of the 80 by 80 square,
        // one towards the deep corner and one towards the pale one. Both the red and the blue have
        // to rise between them.
        const QColor nearDeep = drawn.pixelColor(24, 24);
        const QColor nearPale = drawn.pixelColor(56, 56);
        QVERIFY(nearDeep.blue() < nearPale.blue() && nearDeep.red() < nearPale.red());
        // Halfway along the gradient red is the mean of both ends, (32 + 224) / 2 = 128. A pixel's
        // middle lies slightly off the exact half, so a difference of up to 3 is allowed.
        QVERIFY(qAbs(drawn.pixelColor(40, 40).red() - (deep.red() + pale.red()) / 2) <= 3);
        QCOMPARE(drawn.pixelColor(40, 40).alpha(), 255);
        const QImage unread = provider.requestImage(QStringLiteral("ground/ff2040a0"), &size, QSize(80, 80));
        QCOMPARE(unread.pixelColor(40, 40).alpha(), 0);
    }

    void avatar() {
        Person person = named("p-1", "Owen");
        QVariantMap shown = portrait.avatar(RecordVariant::map(person));
        QCOMPARE(shown.value("initials").toString(), "AQ");
        QCOMPARE(shown.value("name").toString(), "Ada Quill");
        // Without a photo the value is null, which source() reads as no picture, and the initials
        // are left to be shown.
        QVERIFY(shown.value("data").isNull());
        person.photoData = png();
        shown = portrait.avatar(RecordVariant::map(person));
        // The avatar's data goes straight into source(), so the photo's bytes have to come out in
        // the form source() reads.
        QVERIFY(!portrait.source(shown.value("data")).isEmpty());
        // A value that is no person gives an empty name instead of failing.
        QCOMPARE(portrait.avatar(QVariant()).value("name").toString(), QString());
    }

    // A symbol and its ".fill" form share a tone. Names are matched exactly, case included, so
    // "Calendar" does not get the blue of "calendar".
    void metricTint_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tone");
        QTest::newRow("person.2") << "person.2"
                                  << "blue";
        QTest::newRow("person.2.fill") << "person.2.fill"
                                       << "blue";
        QTest::newRow("calendar") << "calendar"
                                  << "blue";
        QTest::newRow("checkmark.circle") << "checkmark.circle"
                                          << "green";
        QTest::newRow("checkmark.circle.fill") << "checkmark.circle.fill"
                                               << "green";
        QTest::newRow("video") << "video"
                               << "purple";
        QTest::newRow("video.fill") << "video.fill"
                                    << "purple";
        QTest::newRow("film") << "film"
                              << "accent";
        QTest::newRow("internaldrive") << "internaldrive"
                                       << "accent";
        QTest::newRow("exact names only") << "Calendar"
                                          << "accent";
    }

    void metricTint() {
        QFETCH(QString, icon);
        QFETCH(QString, tone);
        QCOMPARE(metric.tint(icon), tone);
    }

    // --- the person row ---

    void personRow_data() {
        QTest::addColumn<QString>("person");
        QTest::addColumn<int>("production"); // 0 none, 1 editable, 2 view-only
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("action");   // title, or the symbol shown instead
        QTest::addColumn<QString>("controls"); // A: action enabled, Q: QR button present

        QTest::newRow("scheduled") << "a-scheduled" << 1 << false << "Scheduled"
                                   << "secondary"
                                   << "Check in"
                                   << "AQ";
        QTest::newRow("waiting") << "a-waiting" << 1 << false << "Checked in"
                                 << "green"
                                 << "Call into room"
                                 << "AQ";
        QTest::newRow("in room") << "a-room" << 1 << false << "In room"
                                 << "accent"
                                 << "Finish audition"
                                 << "AQ";
        // A finished audition has nothing left to do: a symbol stands where the title would be and
        // the action is off, but the QR button stays. The no-show below is treated alike.
        QTest::newRow("done") << "a-done" << 1 << false << "Done"
                              << "green"
                              << "checkmark.circle"
                              << "Q";
        QTest::newRow("no-show") << "a-noshow" << 1 << false << "No-show"
                                 << "green"
                                 << "minus.circle"
                                 << "Q";
        // The badge and the title still follow the person's stage. Being off the roster takes away
        // the action and the QR button, not the texts.
        QTest::newRow("removed from the roster") << "a-absent" << 1 << false << "Scheduled"
                                                 << "secondary"
                                                 << "Check in"
                                                 << "";
        // A production that cannot be edited keeps the title of the action, disabled, so the row
        // still says what would come next.
        QTest::newRow("view-only production") << "a-scheduled" << 2 << false << "Scheduled"
                                              << "secondary"
                                              << "Check in"
                                              << "";
        QTest::newRow("view-only, in room") << "a-room" << 2 << false << "In room"
                                            << "accent"
                                            << "Finish audition"
                                            << "";
        QTest::newRow("no production") << "a-waiting" << 0 << false << "Checked in"
                                       << "green"
                                       << "Call into room"
                                       << "";
        // While busy the QR button goes too; it is not just the action that is held back.
        QTest::newRow("busy") << "a-scheduled" << 1 << true << "Scheduled"
                              << "secondary"
                              << "Check in"
                              << "";
    }

    void personRow() {
        QFETCH(QString, person);
        QFETCH(int, production);
        QFETCH(bool, busy);
        QFETCH(QString, badge);
        QFETCH(QString, tone);
        QFETCH(QString, action);
        QFETCH(QString, controls);
        const std::optional<Production> current =
            production == 0 ? std::nullopt : std::optional(production == 1 ? editable : viewOnly);
        const PersonRowLogic::Row row = PersonRowLogic::decide(fixturePerson(person), current, busy);
        QCOMPARE(row.badge, badge);
        QCOMPARE(row.badgeTone, tone);
        // An empty title means that the symbol is shown in its place, so one column can hold
        // either.
        QCOMPARE(row.actionTitle.isEmpty() ? row.symbol : row.actionTitle, action);
        // Puts the two flags together in the order the column writes them: "AQ" for both, "Q" for
        // the code alone, nothing for neither.
        QCOMPARE(QString(row.actionEnabled ? "A" : "") + (row.showsCode ? "Q" : ""), controls);
        // Of the people in this table only a-absent is off the roster, so only that row may carry
        // a removal text.
        QCOMPARE(row.removal.isEmpty(), person != "a-absent");
        // QML gets the same from the store's maps.
        const QVariantMap shown =
            rows.row(RecordVariant::map(fixturePerson(person)), RecordVariant::optional(current), busy);
        QCOMPARE(shown.value("badge").toString(), badge);
        QCOMPARE(shown.value("actionEnabled").toBool(), row.actionEnabled);
        QCOMPARE(shown.value("showsCode").toBool(), row.showsCode);
        QCOMPARE(shown.value("action").toString(), row.action);
    }

    void personRowTexts() {
        Person person = named("p-1", "Owen");
        PersonRowLogic::Row row = PersonRowLogic::decide(person, editable, false);
        QCOMPARE(row.name, "Ada Quill");
        QCOMPARE(row.role, "Owen");
        QCOMPARE(row.action, "checkIn");
        QCOMPARE(row.callTime, clockLabel(person.scheduledTime));
        QCOMPARE(row.removal, QString());

        // A time that cannot be read gives a dash; the raw text does not reach the row.
        person.scheduledTime = "soon";
        QCOMPARE(PersonRowLogic::decide(person, editable, false).callTime, "—");

        // Only true marks a person off the roster.
        person.rosterAbsent = false;
        QVERIFY(PersonRowLogic::decide(person, editable, false).showsCode);
        person.rosterAbsent = true;
        row = PersonRowLogic::decide(person, editable, false);
        QCOMPARE(row.removal, "Removed from roster · local work preserved");
        QVERIFY(!row.actionEnabled);
        QVERIFY(!row.showsCode);

        // The action is a key for the code and not a title: checkIn, then start, then done, one
        // for each stage, and empty once the audition is finished.
        QCOMPARE(PersonRowLogic::decide(fixturePerson("a-waiting"), editable, false).action, "start");
        QCOMPARE(PersonRowLogic::decide(fixturePerson("a-room"), editable, false).action, "done");
        QCOMPARE(PersonRowLogic::decide(fixturePerson("a-done"), editable, false).action, QString());

        // Anything that is no person gives a row without actions.
        const QVariantMap nothing = rows.row(QVariant(), RecordVariant::map(editable), false);
        QVERIFY(!nothing.value("actionEnabled").toBool());
        QVERIFY(!nothing.value("showsCode").toBool());
    }

    // --- the check-in code sheet ---

    void checkInCode_data() {
        QTest::addColumn<QVariant>("checkinToken");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("production");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("link");
        // The desk code joins the production's id and the person's id with colons behind a fixed
        // beginning. The person in this test is a-1.
        const QString desk = "orv-casting:checkin:p-1:a-1";
        const QString phone = DudidirEnvironment::webOrigin + "/portal/audition-checkin/" + token;
        QTest::newRow("personal link") << QVariant(token) << false << "p-1" << phone << true;
        QTest::newRow("no token: desk code") << QVariant() << false << "p-1" << desk << false;
        // Only lower-case hex digits count as a token. Any other spelling does not fail; it falls
        // back to the desk code.
        QTest::newRow("upper-case token: desk code")
            << QVariant(token.toUpper()) << false << "p-1" << desk << false;
        QTest::newRow("short token: desk code")
            << QVariant(token.left(23)) << false << "p-1" << desk << false;
        // The token is still there, but a person off the roster gets no personal link, just the
        // code for the desk.
        QTest::newRow("off the roster: no link") << QVariant(token) << true << "p-1" << desk << false;
        // The colon separates the parts of a desk code, so an id that contains one could not be
        // taken apart again. No code is given at all.
        QTest::newRow("production id with a colon") << QVariant() << false << "p:1" << QString() << false;
        QTest::newRow("production id of 65 characters")
            << QVariant() << false << QString(65, 'p') << QString() << false;
        QTest::newRow("no production") << QVariant() << false << "" << QString() << false;
        // The link is made from the token alone, so it needs no production, while the desk code
        // does.
        QTest::newRow("link without a production") << QVariant(token) << false << "" << phone << true;
    }

    void checkInCode() {
        QFETCH(QVariant, checkinToken);
        QFETCH(bool, absent);
        QFETCH(QString, production);
        QFETCH(QString, value);
        QFETCH(bool, link);
        Person person = named("a-1", "Owen");
        // An invalid QVariant leaves the token unset, which is a different thing from setting it
        // to an empty text.
        if (checkinToken.isValid())
            person.checkinToken = checkinToken.toString();
        if (absent)
            person.rosterAbsent = true;
        const CheckInCodeViewLogic::Code chosen = CheckInCodeViewLogic::choose(person, production);
        QCOMPARE(chosen.value.value_or(QString()), value);
        QCOMPARE(chosen.link, link);
        // With no value there is nothing to draw, so the image goes with the value whichever kind
        // of code it is.
        QCOMPARE(chosen.hasImage, !value.isEmpty());

        const QVariantMap shown = code.code(RecordVariant::map(person), production);
        QCOMPARE(shown.value("name").toString(), "Ada Quill");
        QCOMPARE(shown.value("value").toString(), value);
        QCOMPARE(shown.value("hasImage").toBool(), !value.isEmpty());
        QCOMPARE(shown.value("caption").toString(), code.caption(link));
    }

    void checkInCodeTexts() {
        QCOMPARE(code.caption(true), "Scan with a phone to open personal check-in, or show it at the Voridez "
                                     "desk. Phone check-in needs a connection.");
        QCOMPARE(code.caption(false), "Show this code at the Voridez desk. Staff can scan it offline.");
        // The first flag says link or desk code, the second that it was just copied; after copying
        // both kinds show the same word.
        QCOMPARE(code.copyTitle(true, false), "Copy check-in link");
        QCOMPARE(code.copyTitle(false, false), "Copy desk code");
        QCOMPARE(code.copyTitle(true, true), "Copied");
        QCOMPARE(code.copyTitle(false, true), "Copied");
    }

    void copiesExactlyTheCode() {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Puts another text in first, so a copy() that did nothing could not pass on what the
        // clipboard held already.
        clipboard->setText("earlier");
        code.copy("orv-casting:checkin:p-1:a-1");
        QCOMPARE(clipboard->text(), "orv-casting:checkin:p-1:a-1");
    }

    // --- today ---

    void todayCounts() {
        const Workspace workspace = WorkspaceFixture::workspace();
        const SessionDay &day = workspace.days.first();
        // A second person in the room, with an id of their own and added at the end. It makes the
        // order matter: the one shown in the room has to be a-room, who comes first.
        Person second = fixturePerson("a-room");
        second.id = "a-room-2";
        // A copy, so the day itself keeps its people without the added one; the count below has to
        // come from the list handed over.
        RecordList<Person> people = day.people;
        people.append(second);
        const TodayViewLogic::Today shown = TodayViewLogic::decide(people, 4, day, editable, false);
        QCOMPARE(shown.scheduled, 7); // everybody, the person off the roster included
        QCOMPARE(shown.waiting, 1);
        QCOMPARE(shown.completed, 1);
        QCOMPARE(shown.localTakes, 4);
        QVERIFY(shown.inRoom);
        QCOMPARE(shown.inRoom->id, "a-room"); // the first in roster order
        QVERIFY(shown.recordEnabled);
        QVERIFY(shown.rosterSaved);
        QVERIFY(!shown.detailsSaved);

        const QVariantMap forQml = today.today(RecordVariant::list(people), 4, RecordVariant::map(day),
                                               RecordVariant::map(editable), false);
        QCOMPARE(forQml.value("scheduled").toInt(), 7);
        QCOMPARE(forQml.value("inRoom").toMap().value("id").toString(), "a-room");
        // Seven people, but the glance stops at six. The dividers checked below are true for five
        // of the rows and false for the last one shown.
        QCOMPARE(forQml.value("glance").toList().size(), 6);
        QCOMPARE(forQml.value("glance").toList().first().toMap().value("id").toString(), "a-scheduled");
        QCOMPARE(forQml.value("dividers").toList(), QVariantList({true, true, true, true, true, false}));
        // The store's handles give the same as its maps.
        QCOMPARE(today.today(RecordVariant::handle(people), 4, RecordVariant::handle(day),
                             RecordVariant::map(editable), false),
                 forQml);

        // The counts kept from one change of the day to the next come out as counted afresh: the first in the
        // room done, the one waiting called in, and every detail saved.
        RecordList<Person> later = people;
        // Position 2 is a-room: the check-out takes that person out of the room and raises the
        // finished from 1 to 2. Position 1 is a-waiting: the new status brings the waiting from 1
        // to 0 and puts that person in the room, ahead of a-room-2.
        later[2].checkoutTime = "2026-03-04T10:00:00Z";
        later[1].status = "IN_PROGRESS";
        for (qsizetype at = 0; at < later.size(); ++at)
            later[at].detailsSaved = true;
        const TodayViewLogic::Today afresh = TodayViewLogic::decide(later, 4, day, editable, false);
        QCOMPARE(afresh.completed, 2);
        QCOMPARE(afresh.waiting, 0);
        QCOMPARE(afresh.inRoom->id, "a-waiting");
        QVERIFY(afresh.detailsSaved);
        // The same object was given the earlier roster's handle above, so this call is the one
        // that can go on from kept counts. They have to match the afresh result of the static
        // function.
        const QVariantMap kept = today.today(RecordVariant::handle(later), 4, RecordVariant::handle(day),
                                             RecordVariant::map(editable), false);
        QCOMPARE(kept.value("completed").toInt(), afresh.completed);
        QCOMPARE(kept.value("waiting").toInt(), afresh.waiting);
        QCOMPARE(kept.value("inRoom").toMap().value("id").toString(), "a-waiting");
        QCOMPARE(kept.value("detailsSaved").toBool(), true);
    }

    void todayGlance_data() {
        // At most six rows are shown, with a divider between neighbours, so one fewer than rows:
        // nine people give 6 rows and 5 dividers. Nobody gives 0 and not -1.
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("dividers");
        QTest::newRow("nobody") << 0 << 0 << 0;
        QTest::newRow("one") << 1 << 1 << 0;
        QTest::newRow("six") << 6 << 6 << 5;
        QTest::newRow("nine") << 9 << 6 << 5;
    }

    void todayGlance() {
        QFETCH(int, people);
        QFETCH(int, rows);
        QFETCH(int, dividers);
        const TodayViewLogic::Today shown =
            TodayViewLogic::decide(withRoles(QStringList(people, "Owen")), 0, std::nullopt, editable, false);
        QCOMPARE(shown.glance.size(), rows);
        QCOMPARE(shown.dividers.size(), dividers);
        // An empty glance has no last element to ask for.
        if (rows > 0)
            QVERIFY(!shown.dividers.contains(shown.glance.last()));
    }

    void todayRecordAndChecks_data() {
        // Recording needs an editable production and no work under way; an unprepared day does not
        // stop it. The two checks go by the day and its people alone: the first by the
        // preparation, the second by all details being saved.
        QTest::addColumn<int>("production"); // 0 none, 1 editable, 2 view-only
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("allDetails");
        QTest::addColumn<bool>("recordEnabled");
        QTest::addColumn<bool>("rosterSaved");
        QTest::addColumn<bool>("detailsSaved");
        QTest::newRow("prepared, all details") << 1 << false << true << true << true << true << true;
        QTest::newRow("not prepared") << 1 << false << false << true << true << false << true;
        QTest::newRow("one without details") << 1 << false << true << false << true << true << false;
        QTest::newRow("view-only") << 2 << false << true << true << false << true << true;
        QTest::newRow("busy") << 1 << true << true << true << false << true << true;
        QTest::newRow("no production") << 0 << false << true << true << false << true << true;
    }

    void todayRecordAndChecks() {
        QFETCH(int, production);
        QFETCH(bool, busy);
        QFETCH(bool, prepared);
        QFETCH(bool, allDetails);
        QFETCH(bool, recordEnabled);
        QFETCH(bool, rosterSaved);
        QFETCH(bool, detailsSaved);
        RecordList<Person> people = withRoles({"Owen", "Ruth"});
        for (qsizetype at = 0; at < people.size(); ++at)
            people[at].detailsSaved = true;
        // Everybody was marked saved just before, so false here leaves exactly one person without
        // details, and that one is enough to fail the check.
        people.last().detailsSaved = allDetails;
        // The optional time says when the day was prepared; a day without it counts as not
        // prepared.
        const SessionDay day("p-1", WorkspaceFixture::date, people,
                             prepared ? std::optional(WorkspaceFixture::now) : std::nullopt, 2);
        const std::optional<Production> current =
            production == 0 ? std::nullopt : std::optional(production == 1 ? editable : viewOnly);
        const TodayViewLogic::Today shown = TodayViewLogic::decide(people, 0, day, current, busy);
        QCOMPARE(shown.recordEnabled, recordEnabled);
        QCOMPARE(shown.rosterSaved, rosterSaved);
        QCOMPARE(shown.detailsSaved, detailsSaved);
    }

    void todayWithoutDay() {
        const TodayViewLogic::Today shown = TodayViewLogic::decide({}, 0, std::nullopt, std::nullopt, false);
        // Without a day, a production or people, the answer equals a default-made Today, so
        // nothing is enabled or counted by accident.
        QCOMPARE(shown, TodayViewLogic::Today{});
        QCOMPARE(today.checkSymbol(true), "checkmark.circle.fill");
        QCOMPARE(today.checkTone(true), "green");
        QCOMPARE(today.checkSymbol(false), "circle");
        QCOMPARE(today.checkTone(false), "secondary");
        QVERIFY(today.today({}, 0, QVariant::fromValue(nullptr), QVariant::fromValue(nullptr), false)
                    .value("inRoom")
                    .isNull());
    }

    // --- productions ---

    void productionsPage() {
        // With no productions the empty page shows whichever way the flag stands; with two of them
        // and the flag set it does not.
        QVERIFY(productions.showsEmpty(false, 0));
        QVERIFY(productions.showsEmpty(true, 0));
        QVERIFY(!productions.showsEmpty(true, 2));
        QCOMPARE(productions.accessBadge(true), "Voridez team");
        QCOMPARE(productions.accessBadge(false), "View casting");
    }

    void productionColumns_data() {
        // The gap passed in is 20 and a card takes at least 290, so two columns need 290 + 20 +
        // 290 = 600 and 599 still gives one. At 1200 three fit, as four would need 1220. The
        // result stays at 1 even when no whole card fits or the width is still 0.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 200.0 << 1;
        QTest::newRow("one exactly") << 290.0 << 1;
        QTest::newRow("just short of two") << 599.0 << 1;
        QTest::newRow("two exactly") << 600.0 << 2;
        QTest::newRow("wide") << 1200.0 << 3;
        QTest::newRow("nothing laid out yet") << 0.0 << 1;
    }

    void productionColumns() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(productions.columns(width, 20), columns);
    }

    void leadingProduction_data() {
        // The current production leads when it has a card. If it has none, or none is current, the
        // first card leads; with no cards at all the answer is empty, even though an id was given.
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("leading");
        QTest::newRow("the current one") << QStringList{"p-1", "p-2", "p-3"} << "p-2"
                                         << "p-2";
        QTest::newRow("none current") << QStringList{"p-1", "p-2"} << QString() << "p-1";
        QTest::newRow("current not listed") << QStringList{"p-1", "p-2"} << "p-gone"
                                            << "p-1";
        QTest::newRow("no cards") << QStringList() << "p-1" << QString();
    }

    // One card's "Open production" is the page's filled button.
    void leadingProduction() {
        QFETCH(QStringList, ids);
        QFETCH(QString, current);
        QFETCH(QString, leading);
        QList<Production> records;
        for (const QString &id : ids)
            records.append(Production(id, QStringLiteral("Title"), QStringLiteral("Org"), true));
        QCOMPARE(productions.leadingProduction(RecordVariant::list(records), current), leading);
    }

    // --- sessions ---

    void schedule() {
        // Out of order on purpose, with another production in between and one date twice. The
        // expected counts 1 and 2 mark the two days of that date so that their order can be told.
        const QList<SessionDay> days{
            SessionDay("p-1", "2024-03-10", {}, std::nullopt, 0),
            SessionDay("p-2", "2024-01-01", {}, std::nullopt, 0),
            SessionDay("p-1", "2024-02-28", {}, std::nullopt, 1),
            SessionDay("p-1", "2024-03-01", {}, std::nullopt, 0),
            SessionDay("p-1", "2024-02-28", {}, std::nullopt, 2),
        };
        QStringList order;
        for (const SessionDay &day : SessionsViewLogic::schedule(days, "p-1"))
            order.append(day.date + "/" + QString::number(day.expectedCount));
        // Sorted by date, and days of one date keep the order they came in, 1 before 2. Dates
        // written as year, month and day sort rightly as text too.
        QCOMPARE(order, QStringList({"2024-02-28/1", "2024-02-28/2", "2024-03-01/0", "2024-03-10/0"}));
        QVERIFY(SessionsViewLogic::schedule(days, "p-3").isEmpty());

        // The member function returns one QVariant that holds the list of cards, so it is unpacked
        // here. A card turns into a map when map() is called.
        const auto cards = sessions.schedule(RecordVariant::handle(days), "p-1", false, false)
                               .value<QList<SessionsViewLogic::DayCard>>();
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards.first().map().value("id").toString(), "p-1:2024-02-28");
        QCOMPARE(cards.first().map().value("label").toString(), "Wed, Feb 28");
    }

    void dayCard_data() {
        // A day not yet prepared shows the expected count, a prepared one the people on its
        // roster. A rehearsal stops the preparing but not the opening of a day already prepared;
        // being busy stops the opening too.
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("rehearsal");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("not prepared: the expected count") << false << false << false << "12 talent"
                                                          << "Online preparation needed"
                                                          << "Prepare" << true;
        QTest::newRow("prepared: the roster's count") << true << false << false << "2 talent"
                                                      << "Available offline"
                                                      << "Open session" << true;
        QTest::newRow("busy") << true << true << false << "2 talent"
                              << "Available offline"
                              << "Open session" << false;
        QTest::newRow("rehearsal, not prepared") << false << false << true << "12 talent"
                                                 << "Online preparation needed"
                                                 << "Prepare" << false;
        QTest::newRow("rehearsal, prepared") << true << false << true << "2 talent"
                                             << "Available offline"
                                             << "Open session" << true;
    }

    void dayCard() {
        QFETCH(bool, prepared);
        QFETCH(bool, busy);
        QFETCH(bool, rehearsal);
        QFETCH(QString, count);
        QFETCH(QString, badge);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        // Two people on the roster but 12 expected: the numbers differ, so the text shows which of
        // them was used.
        const SessionDay day("p-1", "2024-03-10", withRoles({"Owen", "Ruth"}),
                             prepared ? std::optional(WorkspaceFixture::now) : std::nullopt, 12);
        const SessionsViewLogic::DayCard card = SessionsViewLogic::card(day, busy, rehearsal);
        QCOMPARE(card.count, count);
        QCOMPARE(card.badge, badge);
        QCOMPARE(card.badgeTone, prepared ? "green" : "secondary");
        QCOMPARE(card.button, button);
        QCOMPARE(card.enabled, enabled);
        QCOMPARE(card.label, "Sun, Mar 10");
    }

    void prepareCard_data() {
        // Having no day and having an unprepared one come to the same card. A rehearsal disables
        // preparing but leaves a saved session open to use, and a missing production or running
        // work disables the button.
        QTest::addColumn<int>("day"); // 0 none, 1 not prepared, 2 prepared
        QTest::addColumn<QString>("production");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("rehearsal");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no day") << 0 << "p-1" << false << false << "Prepare for offline" << true;
        QTest::newRow("not prepared") << 1 << "p-1" << false << false << "Prepare for offline" << true;
        QTest::newRow("prepared") << 2 << "p-1" << false << false << "Open saved session" << true;
        QTest::newRow("busy") << 2 << "p-1" << true << false << "Open saved session" << false;
        QTest::newRow("no production") << 0 << "" << false << false << "Prepare for offline" << false;
        QTest::newRow("rehearsal, prepared") << 2 << "p-1" << false << true << "Open saved session" << true;
        QTest::newRow("rehearsal, no day") << 0 << "p-1" << false << true << "Prepare for offline" << false;
    }

    void prepareCard() {
        QFETCH(int, day);
        QFETCH(QString, production);
        QFETCH(bool, busy);
        QFETCH(bool, rehearsal);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        const std::optional<SessionDay> current =
            day == 0 ? std::nullopt
                     : std::optional(
                           SessionDay("p-1", "2024-03-10", withRoles({"Owen", "Ruth", "Ruth"}),
                                      day == 2 ? std::optional(WorkspaceFixture::now) : std::nullopt, 9));
        // The static function is told the number of talent, here the three people of the roster.
        // The day's expected count is 9, so a detail that used it would fail.
        const SessionsViewLogic::Prepare card =
            SessionsViewLogic::prepare("2024-03-10", current, 3, production, busy, rehearsal);
        QCOMPARE(card.title, "Sun, Mar 10");
        QCOMPARE(card.button, button);
        QCOMPARE(card.enabled, enabled);
        // A prepared day turns the button from preparing into opening the room, and this flag goes
        // with the title.
        QCOMPARE(card.opensRoom, day == 2);
        QCOMPARE(card.detail, day == 2 ? "3 talent · roster and sides available offline"
                                       : "Save this session while connected to use it offsite.");
        // QML's card counts the day's own people.
        const QVariant handle = current ? RecordVariant::handle(*current) : QVariant::fromValue(nullptr);
        const QVariantMap forQml = sessions.prepare("2024-03-10", handle, production, busy, rehearsal);
        QCOMPARE(forQml.value("detail").toString(), card.detail);
        QCOMPARE(forQml.value("button").toString(), button);
        QCOMPARE(forQml.value("enabled").toBool(), enabled);
    }

    void refreshAndDates() {
        QVERIFY(sessions.refreshEnabled(false, false));
        QVERIFY(!sessions.refreshEnabled(true, false));
        QVERIFY(!sessions.refreshEnabled(false, true));

        const QDate today(2026, 3, 4);
        QCOMPARE(SessionsViewLogic::shownDate("2024-02-29", today), QDate(2024, 2, 29));
        // 2024 is a leap year and 2023 is not, so the 29th of February exists just in the first. A
        // date that does not exist falls back to today like one that cannot be read.
        QCOMPARE(SessionsViewLogic::shownDate("2023-02-29", today), today);
        QCOMPARE(SessionsViewLogic::shownDate("soon", today), today);
        QCOMPARE(SessionsViewLogic::shownDate("", today), today);
        QCOMPARE(sessions.pickerDate("2024-02-29"), QVariantMap({{"year", 2024}, {"month", 2}, {"day", 29}}));
        QCOMPARE(sessions.dateKey(2024, 3, 1), "2024-03-01");
        // An impossible day gives no key; it is not carried over into March.
        QCOMPARE(sessions.dateKey(2024, 2, 30), QString());
        // Months run from 1 to 12 and the year goes along: one after December 2024 is January
        // 2025, one before January 2024 is December 2023.
        QCOMPARE(sessions.shiftMonth(2024, 12, 1), QVariantMap({{"year", 2025}, {"month", 1}}));
        QCOMPARE(sessions.shiftMonth(2024, 1, -1), QVariantMap({{"year", 2023}, {"month", 12}}));
        QCOMPARE(sessions.monthTitle(2024, 3), "March 2024");
    }

    // --- the store's records in QML, and lists that keep their rows ---

    void recordsFromQml() {
        const Person person = fixturePerson("a-absent");
        // A person turned into a map and back has to be equal, so no field may be lost on the way.
        QCOMPARE(RecordVariant::record<Person>(RecordVariant::map(person)), person);
        QVERIFY(!RecordVariant::record<Person>(QVariant()));
        QVERIFY(!RecordVariant::record<Person>(QVariant::fromValue(nullptr)));
        QVariantMap incomplete = RecordVariant::map(person);
        // The id is required: a map without it is no person, rather than a person with an empty
        // id.
        incomplete.remove("id");
        QVERIFY(!RecordVariant::record<Person>(incomplete));
        // Of the three entries two cannot be read, the map without an id and the number. They are
        // left out and do not spoil the one that can.
        QCOMPARE(RecordVariant::records<Person>({RecordVariant::map(person), incomplete, 3}).size(), 1);
    }

    void keyedListKeepsRows() {
        KeyedListModel model;
        const auto row = [](const char *id, int value) { return QVariantMap{{"id", id}, {"value", value}}; };
        model.setValues({row("a", 1), row("b", 1), row("c", 1)});
        QCOMPARE(model.rowCount(), 3);

        // The spies start after the first filling, so they count updates alone.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);

        // One record changed: only its row hears of it.
        model.setValues({row("a", 1), row("b", 2), row("c", 1)});
        // Only the value of b differs, so the one signal names row 1.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);

        // Removed, moved and new records.
        model.setValues({row("c", 1), row("d", 1), row("a", 1)});
        QCOMPARE(reset.size(), 0);
        // From a, b, c to c, d, a: b leaves, d arrives, and c and a change their order.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        // The same order can be reached by different moves, so the test asks for at least one and
        // leaves the number open.
        QVERIFY(moved.size() >= 1);
        QStringList keys;
        for (int at = 0; at < model.rowCount(); ++at)
            keys.append(model.data(model.index(at), KeyedListModel::KeyRole).toString());
        QCOMPARE(keys, QStringList({"c", "d", "a"}));
        QCOMPARE(model.data(model.index(1), KeyedListModel::RecordRole).toMap(), row("d", 1));

        // A key twice: shown as given.
        model.setValues({row("x", 1), row("x", 2)});
        // With a key given twice rows cannot be matched by key, so the model falls back to a
        // reset, the first in this test.
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 2);
    }

    void keyedListOfRecords() {
        const auto people = [](const QStringList &ids) {
            RecordList<Person> out;
            for (const QString &id : ids)
                out.append(Person(id, "First " + id, "Last", "Role"));
            return out;
        };
        const auto keys = [](const KeyedListModel &model) {
            QStringList out;
            for (int at = 0; at < model.rowCount(); ++at)
                out.append(model.data(model.index(at), KeyedListModel::KeyRole).toString());
            return out;
        };
        KeyedListModel model;
        model.setRecords(RecordVariant::handle(people({"a", "b", "c", "d", "e"})));
        QCOMPARE(keys(model), QStringList({"a", "b", "c", "d", "e"}));
        // A row reads as the record's map, as the store's lists of maps hold it.
        QCOMPARE(model.data(model.index(2), KeyedListModel::RecordRole).toMap(),
                 RecordVariant::map(people({"c"}).first()));

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // Two people checked in: only the row a view has read (d) hears of it; the row no view has read (e)
        // is not signalled, and both read the new record.
        QCOMPARE(model.data(model.index(3), KeyedListModel::RecordRole).toMap().value("id"), "d");
        RecordList<Person> checkedIn = people({"a", "b", "c", "d", "e"});
        checkedIn[3].checkinTime = "2026-03-04T09:00:00Z";
        checkedIn[4].checkinTime = "2026-03-04T09:05:00Z";
        model.setRecords(RecordVariant::handle(checkedIn));
        // The records of d and e both changed, but only d had been read. A view that has not read
        // a row holds nothing stale of it, so the signal can be spared.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 3);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 3);
        QCOMPARE(
            model.data(model.index(3), KeyedListModel::RecordRole).toMap().value("checkinTime").toString(),
            "2026-03-04T09:00:00Z");
        QCOMPARE(
            model.data(model.index(4), KeyedListModel::RecordRole).toMap().value("checkinTime").toString(),
            "2026-03-04T09:05:00Z");
        // Once read, a row hears of its next change.
        checkedIn[4].checkoutTime = "2026-03-04T09:30:00Z";
        model.setRecords(RecordVariant::handle(checkedIn));
        // The comparison just above read row 4, and that reading is what makes this second signal
        // due.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 4);

        // Neighbours leave and arrive together: one removal for b and c, one for e; one insertion for x and
        // y, one for z.
        model.setRecords(RecordVariant::handle(people({"a", "d"})));
        // The spies count from where they were made and no earlier step removed or inserted a row,
        // so these are the totals: b with c, and e.
        QCOMPARE(removed.size(), 2);
        model.setRecords(RecordVariant::handle(people({"x", "y", "a", "d", "z"})));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(keys(model), QStringList({"x", "y", "a", "d", "z"}));
        QCOMPARE(reset.size(), 0);

        // Many rows here and there at once: the rows in place take the new records in the new order, and the
        // rest leave at the end in one removal, so that views show them in the items they have instead of
        // making them afresh.
        QStringList many;
        // Large enough that dropping every other row leaves far more separate gaps than the 64
        // runs up to which rows are removed run by run.
        for (int at = 0; at < 300; ++at)
            many.append(QString::number(at));
        model.setRecords(RecordVariant::handle(people(many)));
        QStringList everyOther;
        for (int at = 0; at < 300; at += 2)
            everyOther.append(QString::number(at));
        // Earlier steps have left signals behind, so the counts are noted here and the checks
        // below look at the difference.
        const qsizetype removals = removed.size();
        const qsizetype insertions = inserted.size();
        const qsizetype changes = changed.size();
        model.setRecords(RecordVariant::handle(people(everyOther)));
        QCOMPARE(removed.size(), removals + 1);
        // The arguments of rowsRemoved are the parent, the first row and the last row. Of 300 rows
        // 150 remain, so rows 150 to 299 go.
        QCOMPARE(removed.last().at(1).toInt(), 150);
        QCOMPARE(removed.last().at(2).toInt(), 299);
        QCOMPARE(inserted.size(), insertions);
        QCOMPARE(changed.size(), changes + 1);
        // One signal covers all the rows that stay, 0 to 149, since nearly each of them now shows
        // somebody else: row 1 goes from "1" to "2".
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 149);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(keys(model), everyOther);
        QCOMPARE(model.data(model.index(1), KeyedListModel::RecordRole).toMap().value("id"), "2");

        // Takes are records too; anything else leaves the list empty.
        const Take take("t-1", "p-1", "a", "First a Last", "Role", 1, 10, "t-1.mov", "t-1");
        model.setRecords(RecordVariant::handle(RecordList<Take>{take}));
        QCOMPARE(keys(model), QStringList({"t-1"}));
        QCOMPARE(model.data(model.index(0), KeyedListModel::RecordRole).toMap(), RecordVariant::map(take));
        // A number is no list of records. The rows of the take shown before must not stay behind.
        model.setRecords(QVariant(3));
        QCOMPARE(model.rowCount(), 0);
    }

    // Lists that keep some rows at the top or the bottom, lose, gain, move and change others, one after
    // another: a view that follows the signals alone ends with the new rows, and reads the new values.
    // Keeps `mirror` the list of the model's keys from its signals alone, as a view does.
    void follow(KeyedListModel &model, QStringList &mirror) {
        // Qt has already changed the model when rowsInserted or dataChanged arrives, so the keys
        // can be read from it then. `mirror` is held by reference and has to live as long as the
        // model is changed. This function stands among the slots, but it takes arguments, so Qt
        // Test does not run it as a test.
        const auto keyAt = [&model](int row) {
            return model.data(model.index(row), KeyedListModel::KeyRole).toString();
        };
        connect(
            &model, &QAbstractItemModel::rowsRemoved, this,
            [&mirror](const QModelIndex &, int first, int last) { mirror.remove(first, last - first + 1); });
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&mirror, keyAt](const QModelIndex &, int first, int last) {
                    // Going upwards puts each key at its own row: the ones before it are in place
                    // already.
                    for (int row = first; row <= last; ++row)
                        mirror.insert(row, keyAt(row));
                });
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [&mirror](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                    // Checks that the model moves one row at a time, because the line below can
                    // follow no more than one.
                    QCOMPARE(first, last);
                    // Qt gives the target as a position in the list before the move, so a row
                    // going down lands one earlier. Moving the first of a, b, c behind c is told
                    // as from 0 to 3, which is mirror.move(0, 2).
                    mirror.move(first, to > first ? to - 1 : to);
                });
        // Rows in place that take other records are read again.
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&mirror, keyAt](const QModelIndex &first, const QModelIndex &last) {
                    for (int row = first.row(); row <= last.row(); ++row)
                        mirror[row] = keyAt(row);
                });
        // A reset tells nothing about single rows, so a view has to read them all again.
        connect(&model, &QAbstractItemModel::modelReset, this, [&model, &mirror, keyAt] {
            mirror.clear();
            for (int row = 0; row < model.rowCount(); ++row)
                mirror.append(keyAt(row));
        });
    }

    void keyedListSignalsFollowEveryChange() {
        // The seed is fixed, so each run makes the same edits and a failure comes back at the same
        // round.
        std::mt19937 random(7);
        KeyedListModel model;
        QStringList mirror;
        follow(model, mirror);
        QStringList keys;
        // The value of each key, outside the list so that it stays with the key when rows move. A
        // key that was never changed counts as 0.
        QHash<QString, int> values;
        for (int round = 0; round < 400; ++round) {
            // A few edits at random places: a new row, a row gone, a row moved, a value changed.
            QStringList next = keys;
            // Between none and three edits. None hands over an equal list, which has to leave the
            // mirror as it is.
            const int edits = int(random() % 4);
            for (int edit = 0; edit < edits; ++edit) {
                const int kind = int(random() % 4);
                // An empty list always gets an insertion; the other kinds take a remainder by its
                // size, which would divide by zero.
                if (kind == 0 || next.isEmpty()) {
                    // There are at most three edits in a round, so round * 10 + edit never gives a
                    // key twice: round 12 makes 120 to 122. A repeated key would make the model
                    // reset and hide the single signals this test is about.
                    next.insert(int(random() % (next.size() + 1)), QString::number(round * 10 + edit));
                } else if (kind == 1) {
                    next.removeAt(int(random() % next.size()));
                } else if (kind == 2) {
                    next.move(int(random() % next.size()), int(random() % next.size()));
                } else {
                    ++values[next.at(int(random() % next.size()))];
                }
            }
            QVariantList rows;
            for (const QString &key : std::as_const(next))
                rows.append(QVariantMap{{"id", key}, {"value", values.value(key)}});
            model.setValues(rows);
            keys = next;
            // The mirror was filled by the signals alone, so one that is missing, doubled or has a
            // wrong row shows here, in the round in which it happens.
            QCOMPARE(mirror, keys);
            // The mirror holds keys and no values, so the values are read from the model itself.
            for (int row = 0; row < model.rowCount(); ++row)
                QCOMPARE(
                    model.data(model.index(row), KeyedListModel::RecordRole).toMap().value("value").toInt(),
                    values.value(keys.at(row)));
        }
    }

    // A search typed further shows fewer of the very records shown: the others leave, each run of neighbours
    // at once, and the rows that stay keep what views read of them; past 64 runs the rows in place take the
    // new records at once. Taken back, the search brings the rows in again where they were.
    void keyedListNarrowedBySearch() {
        QStringList ids;
        for (int at = 0; at < 300; ++at)
            ids.append(QString::number(at));
        const RecordList<Person> everyone = peopleOf(ids);
        // Takes the chosen people over from the list by position with appendFrom, where building
        // them again would give equal people but not the very records shown.
        const auto some = [&](const RecordList<Person> &from, auto keep) {
            RecordList<Person> out;
            for (qsizetype at = 0; at < from.size(); ++at) {
                if (keep(from.at(at).id.toInt()))
                    out.appendFrom(from, at);
            }
            return out;
        };
        const auto idsOf = [](const RecordList<Person> &people) {
            QStringList out;
            for (const Person &person : people)
                out.append(person.id);
            return out;
        };
        KeyedListModel model;
        QStringList mirror;
        follow(model, mirror);
        model.setRecords(RecordVariant::handle(everyone));
        // A persistent index stays with its row while others come and go, so it shows whether
        // person 12 kept the row or was given another.
        const QPersistentModelIndex twelfth = model.index(12);
        QCOMPARE(model.data(twelfth, KeyedListModel::RecordRole).toMap().value("id"), "12");
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        // Every tenth person gone: 30 removals, no row of those who stayed touched.
        const RecordList<Person> fewer = some(everyone, [](int id) { return id % 10 != 5; });
        model.setRecords(RecordVariant::handle(fewer));
        // The ids 5, 15 and so on up to 295 leave. No two of them are neighbours, so each is a run
        // of its own: 30 runs, within the 64 that are removed one by one.
        QCOMPARE(removed.size(), 30);
        QCOMPARE(changed.size(), 0);
        // Of those who left only person 5 stood above person 12, so the row goes up by one.
        QCOMPARE(twelfth.row(), 11);
        QCOMPARE(mirror, idsOf(fewer));

        // Every other one of those: past 64 runs, one change of the rows in place and one removal at the end.
        const RecordList<Person> evens = some(fewer, [](int id) { return id % 2 == 0; });
        // Of the 270 people left, the 120 with odd ids go, and an even one stands between any two
        // of them. That makes 120 runs, so the model changes the rows in place and cuts off the
        // end.
        model.setRecords(RecordVariant::handle(evens));
        // The 30 removals from before and this one. 150 people stay, so the removal starts at row
        // 150 and the change ends at row 149.
        QCOMPARE(removed.size(), 31);
        QCOMPARE(removed.last().at(1).toInt(), 150);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(1).toModelIndex().row(), 149);
        QCOMPARE(model.data(model.index(6), KeyedListModel::RecordRole).toMap().value("id"), "12");

        // Nobody: one removal. Everyone again: their rows arrive, and the keys gathered anew place them.
        model.setRecords(RecordVariant::handle(some(evens, [](int) { return false; })));
        // All 150 rows are neighbours, so their leaving is a single run.
        QCOMPARE(removed.size(), 32);
        QCOMPARE(model.rowCount(), 0);
        model.setRecords(RecordVariant::handle(evens));
        // The same 120 runs as before, now arriving. The order can only come out right if the
        // model places the new rows between those it has.
        model.setRecords(RecordVariant::handle(fewer));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(mirror, idsOf(fewer));
        model.setRecords(RecordVariant::handle(everyone));
        QCOMPARE(mirror, ids);
        QCOMPARE(reset.size(), 0);
    }

    // A search typed letter by letter, letters taken back, and records changed in between, at random, over a
    // list of records: a view that follows the signals alone always shows the list's keys and reads its
    // records.
    void keyedListFollowsASearch() {
        // A fixed seed here too, so a failing round can be run again.
        std::mt19937 random(11);
        QStringList ids;
        for (int at = 0; at < 400; ++at)
            ids.append(QString::number(at));
        RecordList<Person> everyone = peopleOf(ids);
        // What each letter typed so far found, the last one shown.
        QList<RecordList<Person>> typed{everyone};
        KeyedListModel model;
        QStringList mirror;
        follow(model, mirror);
        model.setRecords(RecordVariant::handle(everyone));
        for (int round = 0; round < 400; ++round) {
            // One round in five checks a person in, one takes a letter back and three type another
            // letter.
            const int step = int(random() % 5);
            if (step == 0) {
                // A person checked in: the whole day again.
                everyone[qsizetype(random() % everyone.size())].checkinTime = QString::number(round);
                // The narrower lists still hold the person as they were before the check-in, so
                // the search starts again from the whole day.
                typed = {everyone};
            } else if (step == 1) {
                // The whole list at the bottom stays, so typed.last() below has something to give
                // in each round.
                if (typed.size() > 1)
                    typed.removeLast();
            } else {
                // Each person found before stays, or not, by chance: from a few left out to all of them.
                const int oneIn = QList<int>{1, 2, 5, 40, 200}.at(int(random() % 5));
                RecordList<Person> next;
                for (qsizetype at = 0; at < typed.last().size(); ++at) {
                    // With oneIn at 1 the remainder is always 0 and nobody stays; with 2 about
                    // half do, and with 200 hardly anyone is left out. So both few and many runs
                    // come up.
                    if (random() % oneIn != 0)
                        next.appendFrom(typed.last(), at);
                }
                typed.append(next);
            }
            const RecordList<Person> &shown = typed.last();
            model.setRecords(RecordVariant::handle(shown));
            QStringList keys;
            for (const Person &person : shown)
                keys.append(person.id);
            QCOMPARE(mirror, keys);
            // Reading each seventh row leaves the others unread, so later rounds change rows of
            // both kinds. A row that was read and then missed its change would show an old
            // check-in time here.
            for (int row = 0; row < model.rowCount(); row += 7)
                QCOMPARE(model.data(model.index(row), KeyedListModel::RecordRole).toMap(),
                         RecordVariant::map(shown.at(row)));
        }
    }

    // Up to 64 separate runs of leaving and arriving rows, counted over both, move one by one; with more, the
    // rows in place take the new records and the rest leave or arrive at the end. Each removal run is one row
    // of the first ones, each arrival a new row after a kept one.
    void keyedListRunsAtTheBoundary_data() {
        // Two columns because removals and arrivals count towards one limit: 30 and 34 make 64 and
        // still go run by run, while 30 and 35 make 65 and go all at once.
        QTest::addColumn<int>("removalRuns");
        QTest::addColumn<int>("arrivalRuns");
        QTest::addColumn<bool>("allAtOnce");
        QTest::newRow("64 removals") << 64 << 0 << false;
        QTest::newRow("65 removals") << 65 << 0 << true;
        QTest::newRow("64 arrivals") << 0 << 64 << false;
        QTest::newRow("65 arrivals") << 0 << 65 << true;
        QTest::newRow("30 and 34") << 30 << 34 << false;
        QTest::newRow("30 and 35") << 30 << 35 << true;
        QTest::newRow("64 and 1") << 64 << 1 << true;
    }

    void keyedListRunsAtTheBoundary() {
        QFETCH(int, removalRuns);
        QFETCH(int, arrivalRuns);
        QFETCH(bool, allAtOnce);
        const auto people = [](const QStringList &ids) {
            RecordList<Person> out;
            for (const QString &id : ids)
                out.append(Person(id, "First " + id, "Last", "Role"));
            return out;
        };
        QStringList before;
        for (int at = 0; at < 300; ++at)
            before.append(QString::number(at));
        QStringList after;
        for (int at = 0; at < 300; ++at) {
            // Drops the first odd ids, one for each run: for 30 runs that is 1, 3 and so on up to
            // 59. The even ids between them stay, so no two removals join into one run.
            if (at % 2 == 1 && at < 2 * removalRuns)
                continue;
            after.append(QString::number(at));
            // Puts a new row behind each of the first even ids: for 34 runs behind 0, 2 and so on
            // up to 66. The word in front keeps the new ids apart from the old ones.
            if (at % 2 == 0 && at < 2 * arrivalRuns)
                after.append(QStringLiteral("new ") + QString::number(at));
        }
        KeyedListModel model;
        model.setRecords(RecordVariant::handle(people(before)));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        model.setRecords(RecordVariant::handle(people(after)));
        QCOMPARE(reset.size(), 0);
        if (allAtOnce) {
            // The rows both lists have room for are changed in place, and only the difference in
            // length is removed or inserted. With 65 removals 300 rows become 235, so rows 0 to
            // 234 change and one removal takes the rest.
            const int shorter = int(std::min(before.size(), after.size()));
            QCOMPARE(removed.size(), after.size() < before.size() ? 1 : 0);
            QCOMPARE(inserted.size(), after.size() > before.size() ? 1 : 0);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.first().at(1).toModelIndex().row(), shorter - 1);
        } else {
            // Up to the limit each run has a signal of its own, so the counts are those the lists
            // were built with.
            QCOMPARE(removed.size(), removalRuns);
            QCOMPARE(inserted.size(), arrivalRuns);
        }
        QStringList keys;
        for (int at = 0; at < model.rowCount(); ++at)
            keys.append(model.data(model.index(at), KeyedListModel::KeyRole).toString());
        QCOMPARE(keys, after);
    }

    // Rows a page's logic works out are handed over like records: a row becomes a map only when a view reads
    // it, a change tells of the rows read, and a picker reads their text and value as roles of their own.
    void keyedListOfRows() {
        // The counter is shared by all lines, so it is set back before anything is counted.
        Line::shown = 0;
        QList<Line> rows = lines(1000);
        ChoiceListModel model;
        model.setRecords(KeyedListModel::handle(rows));
        QCOMPARE(model.rowCount(), 1000);
        // Taking in a thousand rows and counting them has made no map at all.
        QCOMPARE(Line::shown, 0);
        // The numbers of the roles are looked up by name, as QML does, so the test does not depend
        // on their values.
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(model.data(model.index(5), roles.key("text")).toString(), "Line 5");
        QCOMPARE(model.data(model.index(5), roles.key("value")).toInt(), 5);
        QCOMPARE(model.data(model.index(5), roles.key("key")).toString(), "5");
        // Three roles of row 5 were read, but its map was made once and then kept.
        QCOMPARE(Line::shown, 1);

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // Two rows changed, one of them read: only that one is told, with every role of it.
        rows[5].value = 50;
        rows[7].value = 70;
        model.setRecords(KeyedListModel::handle(rows));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 5);
        // An empty list of roles in dataChanged means that all of them may have changed. Here that
        // is needed, since text and value both come from the one number.
        QVERIFY(changed.first().at(2).value<QList<int>>().isEmpty());
        QCOMPARE(model.data(model.index(5), roles.key("text")).toString(), "Line 50");
        QCOMPARE(model.data(model.index(7), roles.key("text")).toString(), "Line 70");
        // One row gone: one removal, and no map made again for rows no view reads.
        const int shown = Line::shown;
        rows.removeAt(2);
        model.setRecords(KeyedListModel::handle(rows));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(model.rowCount(), 999);
        // The rows below the removed one have moved up, 5 and 7 among them, yet no map had to be
        // made again.
        QCOMPARE(Line::shown, shown);
    }

    // Other people, as many as before: none of them takes a row of someone who left, whichever rows a view
    // had read, and a row of someone who stayed is theirs still. Only the last one other is the same count
    // with the same ids but one: a late walk-in replaced, a search whose last hit changed.
    void keyedListOfOtherPeopleOfTheSameCount_data() {
        QTest::addColumn<QStringList>("after");
        // How many rows, counted from the top, a view has read before the list changes.
        QTest::addColumn<int>("read");
        const QStringList others{"w", "x", "y", "z"};
        QTest::newRow("no row read") << others << 0;
        QTest::newRow("the first two rows read") << others << 2;
        QTest::newRow("every row read") << others << 4;
        // Three people stay and only d gives way to z, so the count and nearly all keys match
        // those before.
        const QStringList lastOther{"a", "b", "c", "z"};
        QTest::newRow("the last one other, no row read") << lastOther << 0;
        QTest::newRow("the last one other, every row read") << lastOther << 4;
    }

    void keyedListOfOtherPeopleOfTheSameCount() {
        QFETCH(QStringList, after);
        QFETCH(int, read);
        const QStringList before{"a", "b", "c", "d"};
        KeyedListModel model;
        model.setRecords(RecordVariant::handle(peopleOf(before)));
        // One persistent index for each person. It becomes invalid when its row is removed, and
        // indexOf gives -1 for somebody who is not in the new list, so both sides of the last
        // comparison agree. When z replaces d, the expected rows for a, b, c and d are 0, 1, 2 and
        // -1.
        QList<QPersistentModelIndex> rows;
        for (int at = 0; at < before.size(); ++at) {
            rows.append(model.index(at));
            if (at < read)
                QCOMPARE(
                    model.data(model.index(at), KeyedListModel::RecordRole).toMap().value("id").toString(),
                    before.at(at));
        }

        const RecordList<Person> others = peopleOf(after);
        model.setRecords(RecordVariant::handle(others));
        QCOMPARE(model.rowCount(), 4);
        for (int at = 0; at < model.rowCount(); ++at) {
            // Key and record are checked apart, so a row with the new key but the former person's
            // record does not pass.
            QCOMPARE(model.data(model.index(at), KeyedListModel::KeyRole).toString(), others.at(at).id);
            QCOMPARE(model.data(model.index(at), KeyedListModel::RecordRole).toMap(),
                     RecordVariant::map(others.at(at)));
        }
        // A row left with its person: whatever a view held open on it went with it.
        for (int at = 0; at < before.size(); ++at)
            QCOMPARE(rows.at(at).isValid() ? rows.at(at).row() : -1, int(after.indexOf(before.at(at))));
    }

    // A list bound to the model shows each person in a row made for them, in the model's order: other people
    // in rows of their own, and people moved after one inserted above them in the rows they had.
    void aViewShowsEachPersonInTheirOwnRow_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("other people of the same count")
            << QStringList{"a", "b", "c"} << QStringList{"x", "y", "z"};
        // w comes in at the top and z goes from the last place to before x, both within one new
        // list. The move has to be told in rows that already count w.
        QTest::newRow("a move after an insertion")
            << QStringList{"x", "y", "z"} << QStringList{"w", "z", "x", "y"};
    }

    void aViewShowsEachPersonInTheirOwnRow() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // Each row is 20 high, so the four rows of the longest list fit into 240 and the ListView
        // makes an item for each of them.
        QmlPage page(QSize(320, 240));
        // The text is bound to the record, while madeFor is set once, when the item is completed.
        // An item made for a and then given to x would show "First a / First x", which is how a
        // reused row gives itself away.
        QQuickItem *list = page.loadQml(QStringLiteral("KeyedRows"), R"(
import QtQuick
import Voridez

ListView {
    property alias records: keyed.records
    model: KeyedListModel { id: keyed }
    delegate: Text {
        required property var record
        // The name the row was made for, as the state a row holds (an open sheet) is.
        property string madeFor
        height: 20
        text: record.firstName
        Component.onCompleted: madeFor = record.firstName
    }
}
)");
        QVERIFY(list);
        const auto shown = [list] {
            QStringList names;
            // Has no end of its own: it goes on until the list has no item for an index, which is
            // one past the last row.
            for (int at = 0;; ++at) {
                QQuickItem *row = nullptr;
                // Called by name through the meta-object, since the C++ class behind ListView is
                // not part of Qt's public headers.
                QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                          Q_ARG(int, at));
                if (!row)
                    return names;
                names.append(row->property("madeFor").toString() + " / " + row->property("text").toString());
            }
        };
        const auto rowsOf = [](const QStringList &ids) {
            QStringList names;
            // Both halves are equal, because each row has to show the very person it was made for.
            for (const QString &id : ids)
                names.append("First " + id + " / First " + id);
            return names;
        };
        list->setProperty("records", RecordVariant::handle(peopleOf(before)));
        // ListView makes and places its items some time after the records change, so the page has
        // to settle before the rows are read.
        QVERIFY(page.settle());
        QCOMPARE(shown(), rowsOf(before));
        list->setProperty("records", RecordVariant::handle(peopleOf(after)));
        QVERIFY(page.settle());
        // The names are read in the order of the model, so this checks the order as well as whose
        // row each one is.
        QCOMPARE(shown(), rowsOf(after));
        page.shot(QStringLiteral("KeyedRows"));
    }
};

QTEST_MAIN(TstAppViews)
#include "tst_app_views.moc"
