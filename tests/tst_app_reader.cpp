/*
 * Checks the reader's window from its arithmetic up to the real QML views: scroll steps, choice of
 * screen, window frame, header texts, kind of content, and opening and closing. The plain rules
 * are called directly with rows of data. The view tests either load ReaderText alone in a QmlPage
 * or build a ReaderScene, in which a started store opens the window for the selected person. All
 * of it relies on main() at the end, which describes two offscreen screens before the application
 * object exists.
 */
#include "Clock.h"
#include "MediaFixtures.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "Text.h"
#include "WorkspaceFixture.h"
#include "platform/ReaderScroller.h"
#include "platform/ReaderWindow.h"
#include "platform/SpacedText.h"
#include "store/LocalDocumentLoader.h"
#include "store/ReaderSession.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Sides long enough to scroll through several screens.
QString longSides() {
    // Joins 120 numbered lines with newlines and leaves none at the end. The scrolling tests need
    // more than 1000 points of travel, which they check before using it.
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(QStringLiteral("READER: Line %1 of the scene, read opposite the talent.").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// Pointers into a loaded ReaderText, owned by the QML objects and not by this struct. They are
// null after a failed load and must not be used once the item is deleted.
struct ShownText {
    QQuickItem *item = nullptr;
    QQuickItem *view = nullptr;
    ReaderScroller *scroller = nullptr;
    SpacedText *spaced = nullptr;

    // Reads contentY anew on each call, so it shows ticks and scrolling by hand alike.
    double position() const { return view->property("contentY").toDouble(); }
    // The largest contentY that still fills the view: a text 2000 high in a view 600 high gives
    // 1400. For a text lower than the view the result is negative.
    double limit() const {
        return view->property("contentHeight").toDouble() - view->property("height").toDouble();
    }
};

// Loads the view with a speed of 0, so the text stays at the top until a test sets a speed. When
// loading fails the other pointers stay null, which is why the tests check the result before using
// it.
ShownText showText(QmlPage &page, const QString &text, double size = 30) {
    ShownText shown;
    shown.item = page.load(QStringLiteral("ReaderText"), {{QStringLiteral("text"), text},
                                                          {QStringLiteral("size"), size},
                                                          {QStringLiteral("pointsPerSecond"), 0}});
    if (!shown.item)
        return shown;
    shown.view = page.find(QStringLiteral("readerTextView"));
    shown.scroller = shown.item->findChild<ReaderScroller *>();
    shown.spaced = shown.item->findChild<SpacedText *>();
    return shown;
}

// The two screens of this test's machine, side by side: a wide one and a low one on its right.
const QRect firstScreen(0, 0, 1440, 900);
// Starts at x 1440, where the first screen ends. Its height of 700 is less than the 820 the
// reader's window asks for, so opening there has to shorten the window.
const QRect secondScreen(1440, 0, 1280, 700);

// Compared whole with the text the view shows. Some tests have a local variable of the same name,
// which hides this one.
const QString sides = QStringLiteral("READER: You came back.\nTALENT: I never left.");

// The fixture's workspace, in which "a-room" has text sides and "a-waiting" has none.
Workspace readerWorkspace() {
    Workspace workspace = WorkspaceFixture::workspace();
    Person &room = WorkspaceFixture::personOf(workspace, QStringLiteral("a-room"));
    room.sides = sides;
    return workspace;
}

// A signed-in store on the fixture's day with `person` selected, and a page whose engine shows it, as the
// application's engine does.
struct ReaderScene {
    // Members are built in this order and destroyed in reverse: the main window and the page go
    // before the harness with its store, and the pinned clock goes last.
    WorkspaceFixture::FixedClock clock;
    StoreHarness harness;
    // Points to the store that harness.start() returned; the scene does not delete it.
    DudidirStore *store = nullptr;
    // Made inside the constructor and not with the other members, because the store has to be
    // started and its selection made before the engine exists.
    std::unique_ptr<QmlPage> page;
    // The application's own window, on the first screen.
    QWindow main;

    // Saves the sign-in, runs beforeStart, starts the store, selects day and person, and only then
    // builds the page and the main window. beforeStart is the place for sealing media, between the
    // saved sign-in and the start. An empty person id means that nobody is selected.
    explicit ReaderScene(const QString &person, const Workspace &workspace = readerWorkspace(),
                         const std::function<void()> &beforeStart = {}) {
        harness.saveSignedIn(workspace);
        if (beforeStart)
            beforeStart();
        store = &harness.start();
        store->setProductionId(WorkspaceFixture::production);
        store->setDate(WorkspaceFixture::date);
        store->setSelectedPersonId(person.isEmpty() ? std::nullopt : std::optional(person));
        page = std::make_unique<QmlPage>();
        // This small object reads a property of DudidirStore, which makes the page's engine look
        // the singleton up. Only that effect is wanted, so the object is deleted at once.
        QQmlComponent attach(&page->engine());
        attach.setData(
            "import QtQuick\nimport Voridez\nQtObject { property bool open: DudidirStore.hasWorkspace }\n",
            QUrl(QStringLiteral("qrc:/reader-test/Attach.qml")));
        delete attach.create();
        main.setObjectName(QStringLiteral("workspace"));
        // Spans x 100 to 1200 and y 100 to 840, so it lies wholly on the first screen and leaves
        // the second one as the other screen for the reader.
        main.setGeometry(QRect(100, 100, 1100, 740));
        main.show();
    }

    // The window is closed while the page's engine and the store still exist, since the members
    // are destroyed only after this body. No event loop runs here to carry out deferred deletes,
    // so they are sent by hand.
    ~ReaderScene() {
        store->closeReaderWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null when the store has no window. The window can also be one that was closed but is still
    // held by the store, so a result here does not mean that it is visible.
    QQuickWindow *reader() const { return qobject_cast<QQuickWindow *>(store->readerWindow()); }
    // Searches the window by object name. Parts of the page that are not loaded do not exist at
    // all, so the tests use null as "not shown".
    QQuickItem *find(const QString &name) const {
        QQuickWindow *window = reader();
        return window ? window->findChild<QQuickItem *>(name) : nullptr;
    }
    // A missing item gives "(none)", which cannot be mistaken for an item whose text is empty and
    // reads clearly in a failed comparison.
    QString text(const QString &name) const {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("(none)");
    }
    // Presses the item's centre with a real mouse event, so an item 80 by 30 is hit at (40, 15) of
    // its own area, mapped to the window. A missing, hidden or disabled item gives false without a
    // click. Otherwise the result tells whether the page settled afterwards.
    bool click(const QString &name) {
        QQuickItem *item = find(name);
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        QTest::mouseClick(reader(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return page->settle();
    }
};

} // namespace

// The first group of slots calls static functions and needs no store. Those with a ReaderScene
// each start a store and open real windows, which the scene's destructor closes again.
class ReaderTest : public QObject {
    Q_OBJECT

private slots:
    // A tick moves the text by a thirtieth of the speed, and the result is held between 0 and the
    // end, which is the document's height less the visible height. In most rows that end is 2000 -
    // 600 = 1400.
    void nextPosition_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("document");
        QTest::addColumn<double>("visible");
        QTest::addColumn<double>("next");
        QTest::newRow("30 points a second: one point a tick") << 100.0 << 30.0 << 2000.0 << 600.0 << 101.0;
        // A step may be a fraction: 35 / 30 is about 1.17 points and is not rounded, otherwise
        // this speed would look like 30.
        QTest::newRow("35 points a second") << 0.0 << 35.0 << 2000.0 << 600.0 << 35.0 / 30;
        QTest::newRow("standing still") << 100.0 << 0.0 << 2000.0 << 600.0 << 100.0;
        QTest::newRow("a negative speed stands still") << 100.0 << -10.0 << 2000.0 << 600.0 << 100.0;
        // 1399.5 + 1 would be 1400.5, which is cut to the end at 1400.
        QTest::newRow("stops at the end") << 1399.5 << 30.0 << 2000.0 << 600.0 << 1400.0;
        QTest::newRow("stays at the end") << 1400.0 << 100.0 << 2000.0 << 600.0 << 1400.0;
        // The end would be 300 - 600 = -300; it counts as 0, so the text does not move above its
        // top.
        QTest::newRow("text shorter than the view") << 0.0 << 30.0 << 300.0 << 600.0 << 0.0;
        // The end is now 1000 - 600 = 400, so a place of 1400 left from a longer text is pulled
        // back there in one tick.
        QTest::newRow("text that shrank: back to its end") << 1400.0 << 30.0 << 1000.0 << 600.0 << 400.0;
    }

    // QCOMPARE allows doubles a tiny relative difference, so the fraction in the 35-point row need
    // not match to the last bit.
    void nextPosition() {
        QFETCH(double, position);
        QFETCH(double, speed);
        QFETCH(double, document);
        QFETCH(double, visible);
        QFETCH(double, next);
        QCOMPARE(ReaderScroller::nextPosition(position, speed, document, visible), next);
    }

    // Calls tick() by hand to follow the place point by point. The view's own timer is active too,
    // but it fires only in the event loop, which does not run between the last settle() and the
    // wait further down, so it adds no steps to those counts.
    void textScrollsAtTheChosenSpeed() {
        QmlPage page(QSize(720, 600));
        ShownText shown = showText(page, longSides());
        QVERIFY(shown.item && shown.view && shown.scroller && shown.spaced);
        // The line spacing is 0.35 of the text size: 10.5 at size 30.
        QCOMPARE(shown.spaced->lineSpacing(), 30 * 0.35);
        // Counts how often the text was built. It is compared again after the speed changes, which
        // must not build it anew.
        const int fills = shown.spaced->fills();
        // Whole-number division: 1000 / 30 gives 33 milliseconds.
        QCOMPARE(shown.scroller->timer().interval(), 1000 / 30);
        QVERIFY(shown.scroller->timer().isActive());
        // Makes sure there is room for the places used below, such as 500 and 520, without meeting
        // the end.
        QVERIFY(shown.limit() > 1000);
        QCOMPARE(
            FOUND(page.find(QStringLiteral("readerTextSides")))->property("font").value<QFont>().pixelSize(),
            30);

        // Standing still, whatever the timer does.
        for (int i = 0; i < 5; ++i)
            shown.scroller->tick();
        // Settling lets the real timer run as well, so the place is checked after ticks of both
        // kinds.
        QVERIFY(page.settle());
        QCOMPARE(shown.position(), 0.0);

        shown.item->setProperty("pointsPerSecond", 30);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 1.0);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 2.0);

        // The reader scrolls by hand; the next tick goes on from there.
        shown.view->setProperty("contentY", 500);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 501.0);

        // A new speed keeps the place, and the text as it is.
        shown.item->setProperty("pointsPerSecond", 60);
        QCOMPARE(shown.position(), 501.0);
        QCOMPARE(shown.spaced->fills(), fills);
        // At 60 points a second a tick moves 2 points, so 501 becomes 503.
        shown.scroller->tick();
        QCOMPARE(shown.position(), 503.0);

        // The timer moves it on its own.
        QVERIFY(QTest::qWaitFor([&] { return shown.position() > 520; }, 20000));

        // At the end the last lines stay in view: no bounce, no wrap.
        shown.item->setProperty("pointsPerSecond", 0);
        // Placed one point before the end while the speed is 0, so no timer step can come in
        // between. The first tick at speed 30 then lands exactly on the end, and the second one
        // must stay there.
        shown.view->setProperty("contentY", shown.limit() - 1);
        shown.item->setProperty("pointsPerSecond", 30);
        shown.scroller->tick();
        QCOMPARE(shown.position(), shown.limit());
        shown.scroller->tick();
        QCOMPARE(shown.position(), shown.limit());
        // In the serif face of the script page.
        QCOMPARE(QFontInfo(FOUND(page.find("readerTextSides"))->property("font").value<QFont>()).family(),
                 QStringLiteral("EB Garamond 12"));
        page.shot(QStringLiteral("ReaderText"));
    }

    // Changes the size and then the text of a view that is already scrolled. Both need the text to
    // be built again, and neither may send the reader back to the top without need.
    void aNewSizeRebuildsTheTextAndKeepsThePlace() {
        QmlPage page(QSize(720, 600));
        ShownText shown = showText(page, longSides());
        QVERIFY(shown.item);
        shown.view->setProperty("contentY", 300);
        const double before = shown.view->property("contentHeight").toDouble();
        // Kept so that the new size can be shown to cause exactly one more build, not one for each
        // property that depends on it.
        const int fills = shown.spaced->fills();
        shown.item->setProperty("size", 40);
        QVERIFY(page.settle());
        QCOMPARE(shown.spaced->fills(), fills + 1);
        // 0.35 of 40 is 14, so the spacing has followed the new size.
        QCOMPARE(shown.spaced->lineSpacing(), 40 * 0.35);
        QVERIFY(shown.view->property("contentHeight").toDouble() > before);
        QCOMPARE(shown.position(), 300.0);

        // New text replaces the old, and the place is kept as far as the new text allows.
        shown.item->setProperty("text", QStringLiteral("Short sides."));
        QVERIFY(page.settle());
        auto *sides = FOUND(page.find(QStringLiteral("readerTextSides")));
        QCOMPARE(sides->property("text").toString(), QStringLiteral("Short sides."));
        // One short line is lower than the view, so the end counts as 0 and the tick leaves the
        // place there, although it was 300 before.
        shown.item->setProperty("pointsPerSecond", 30);
        shown.scroller->tick();
        QCOMPARE(shown.position(), 0.0);
    }

    // From the first screen the move goes to the second, and from any other to the first. It is
    // not a tour: the second of three leads back to the first and not on to the third. An index of
    // -1 means no screen, both as input and as result.
    void nextScreen_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("target");
        QTest::newRow("one screen: stays") << 1 << 0 << 0;
        QTest::newRow("from the first of two") << 2 << 0 << 1;
        QTest::newRow("from the second of two") << 2 << 1 << 0;
        QTest::newRow("from the third of three: the first") << 3 << 2 << 0;
        QTest::newRow("from the second of three: the first") << 3 << 1 << 0;
        QTest::newRow("on no listed screen: the first") << 2 << -1 << 0;
        QTest::newRow("no screens") << 0 << -1 << -1;
    }

    void nextScreen() {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, target);
        QCOMPARE(ReaderWindow::nextScreen(count, current), target);
    }

    // The size is first cut to the available area and then centred in it. In the first row nothing
    // is cut: x is (1440 - 720) / 2 = 360, and y is 25 + 55 / 2 = 52, with the half point dropped.
    void centred_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("a larger screen keeps the size")
            << QSize(720, 820) << QRect(0, 25, 1440, 875) << QRect(360, 52, 720, 820);
        // The height is cut from 820 to 700 and fills the screen from y 0. The x counts from the
        // screen's own left edge: 1440 + (1280 - 720) / 2 = 1720.
        QTest::newRow("a lower screen takes its height")
            << QSize(720, 820) << QRect(1440, 0, 1280, 700) << QRect(1720, 0, 720, 700);
        // A screen to the left of the first has a negative x. The width is cut to 600, so x stays
        // at -600, and y is (1000 - 820) / 2 = 90.
        QTest::newRow("a narrower screen takes its width")
            << QSize(720, 820) << QRect(-600, 0, 600, 1000) << QRect(-600, 90, 600, 820);
    }

    void centred() {
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QRect, frame);
        QCOMPARE(ReaderWindow::centred(size, available), frame);
    }

    // Name parts are joined by a space and the role by a dot. A part that is empty must not leave
    // its space or dot behind.
    void subtitle_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("name and role") << "Ada"
                                       << "Okafor"
                                       << "Lead"
                                       << "Ada Okafor · Lead";
        QTest::newRow("no role") << "Ada"
                                 << "Okafor"
                                 << ""
                                 << "Ada Okafor";
        QTest::newRow("no last name") << "Ada"
                                      << ""
                                      << "Lead"
                                      << "Ada · Lead";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }

    // No person at all and a person without any names are different cases: the first gives "Reader
    // closed", the second an empty text. The first is checked again with every row.
    void subtitle() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, role);
        QFETCH(QString, subtitle);
        QCOMPARE(ReaderSession::subtitle(Person(QStringLiteral("a"), first, last, role)), subtitle);
        QCOMPARE(ReaderSession::subtitle(std::nullopt), QStringLiteral("Reader closed"));
    }

    // A chosen id counts only if the person has a document with that id; otherwise the text sides
    // decide, and without those the result is NoSides. So "d-9" falls back to the text. The enum
    // travels as int, which needs no type registration for the column.
    void content_data() {
        QTest::addColumn<QString>("sides");
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("content");
        QTest::newRow("text sides") << "Lines" << true << "" << int(ReaderSession::Text);
        QTest::newRow("a saved PDF") << "Lines" << true << "d-2" << int(ReaderSession::Document);
        QTest::newRow("a PDF without text sides") << "" << true << "d-1" << int(ReaderSession::Document);
        QTest::newRow("a PDF the person does not have")
            << "Lines" << true << "d-9" << int(ReaderSession::Text);
        QTest::newRow("no text sides") << "" << true << "" << int(ReaderSession::NoSides);
        QTest::newRow("neither") << "" << false << "" << int(ReaderSession::NoSides);
        QTest::newRow("a choice without saved PDFs") << "" << false << "d-1" << int(ReaderSession::NoSides);
    }

    void content() {
        QFETCH(QString, sides);
        QFETCH(bool, documents);
        QFETCH(QString, chosen);
        QFETCH(int, content);
        Person person(QStringLiteral("a"), QStringLiteral("Ada"), QStringLiteral("Okafor"),
                      QStringLiteral("Lead"));
        person.sides = sides;
        // Without documents the optional list stays unset, which is not the same as an empty list.
        // The last row makes a choice in that state.
        if (documents)
            person.documents = QList<SavedDocument>{
                SavedDocument(QStringLiteral("d-1"), QStringLiteral("Scene 1"), QStringLiteral("d-1.pdf")),
                SavedDocument(QStringLiteral("d-2"), QStringLiteral("Scene 2"), QStringLiteral("d-2.pdf"))};
        QCOMPARE(int(ReaderSession::content(person, chosen)), content);
        // Without a person there is nothing to show, whichever document is chosen.
        QCOMPARE(int(ReaderSession::content(std::nullopt, chosen)), int(ReaderSession::Nothing));
    }

    // The fixed wording around the reader. canMove() takes the number of screens, so moving needs
    // at least two.
    void windowTexts() {
        QCOMPARE(ReaderSession::scrollTitle(false), QStringLiteral("Auto-scroll"));
        QCOMPARE(ReaderSession::scrollTitle(true), QStringLiteral("Pause scrolling"));
        QCOMPARE(ReaderSession::speedLabel(35), QStringLiteral("35 pt/s"));
        QCOMPARE(ReaderSession::speedLabel(100), QStringLiteral("100 pt/s"));
        QCOMPARE(ReaderSession::footnote(true), QStringLiteral("Recording continues in the main window"));
        QCOMPARE(ReaderSession::footnote(false), QStringLiteral("Saved sides · available offline"));
        QVERIFY(!ReaderSession::canMove(1));
        QVERIFY(ReaderSession::canMove(2));
    }

    // Each row breaks one condition for opening: the selection, the day's roster, the private
    // display, the workspace or the access time.
    void nothingOpensOutsideTheContext_data() {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("setting");
        QTest::newRow("nobody selected") << ""
                                         << "";
        QTest::newRow("someone off the day's roster") << "r-1"
                                                      << "";
        QTest::newRow("a public display") << "a-room"
                                          << "display";
        QTest::newRow("no workspace") << "a-room"
                                      << "signed out";
        QTest::newRow("access lapsed") << "a-room"
                                       << "lapsed";
    }

    // The public display is part of the workspace before the store starts, while the sign-out and
    // the lapse come after it. The request gives no error in any of these cases; the refusal shows
    // only in the store still having no window.
    void nothingOpensOutsideTheContext() {
        QFETCH(QString, person);
        QFETCH(QString, setting);
        Workspace workspace = readerWorkspace();
        if (setting == QLatin1String("display"))
            workspace.publicDisplay =
                PublicDisplay(QStringLiteral("lobby"), WorkspaceFixture::production, WorkspaceFixture::date);
        ReaderScene scene(person, workspace);
        if (setting == QLatin1String("signed out"))
            scene.store->signOut();
        // The clock moves after the start, so the store holds a workspace whose access ends while
        // it is open.
        if (setting == QLatin1String("lapsed"))
            Clock::set([] { return WorkspaceFixture::now + 259200 + 60; });
        scene.store->openReaderWindow();
        QVERIFY(!scene.store->readerWindow());
    }

    // Follows one window through its normal life: first texts, scrolling on and off, a recording,
    // and a second request to open it.
    void theReaderWindowShowsTheSelectedSides() {
        ReaderScene scene(QStringLiteral("a-room"));
        scene.store->openReaderWindow();
        QQuickWindow *window = scene.reader();
        QVERIFY(window);
        // The window has to be on screen before it can take clicks and be drawn for the picture at
        // the end.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(scene.page->settle());
        QCOMPARE(window->title(), QStringLiteral("Reader’s sides · ORV Voridez"));
        QCOMPARE(window->minimumSize(), QSize(560, 420));
        QCOMPARE(scene.text(QStringLiteral("readerSubtitle")), QStringLiteral("First a-room Last · Role"));
        QCOMPARE(scene.text(QStringLiteral("readerFootnote")),
                 QStringLiteral("Saved sides · available offline"));
        QCOMPARE(scene.text(QStringLiteral("speedLabel")), QStringLiteral("35 pt/s"));
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("text").toString(), sides);
        // The window starts with size 30 and a chosen speed of 35, while the view itself gets
        // speed 0 until scrolling is switched on. The label shows the choice and not the movement.
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("size").toDouble(), 30.0);
        QVERIFY(!scene.find(QStringLiteral("noTextSides")));

        // Auto-scroll runs the text at the chosen speed, and pauses again.
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("pointsPerSecond").toDouble(),
                 0.0);
        QVERIFY(scene.click(QStringLiteral("autoScroll")));
        QCOMPARE(scene.text(QStringLiteral("autoScroll")), QStringLiteral("Pause scrolling"));
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("pointsPerSecond").toDouble(),
                 35.0);
        QVERIFY(scene.click(QStringLiteral("autoScroll")));
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("pointsPerSecond").toDouble(),
                 0.0);

        // While the store records, the reader is told where the recording goes on.
        scene.store->setIsRecording(true);
        // The footnote follows the store through QML, so the page has to settle before its text is
        // read.
        QVERIFY(scene.page->settle());
        QCOMPARE(scene.text(QStringLiteral("readerFootnote")),
                 QStringLiteral("Recording continues in the main window"));
        scene.store->setIsRecording(false);

        // Opening it again only brings it to the front.
        scene.store->openReaderWindow();
        // The same pointer as before: the second request must not build a new window, which would
        // lose the reader's place.
        QCOMPARE(scene.reader(), window);

        const QImage shot = window->grabWindow();
        // The folder is made first because saving the picture fails when it does not exist.
        QDir().mkpath(QmlPage::screenshotFolder());
        QVERIFY(shot.save(QmlPage::screenshotFolder() + QStringLiteral("/ReaderWindow.png")));
    }

    // Starts with enlarged, scrolling text, switches to a PDF and back, and checks what has to
    // survive the trip (the size) and what must not (the scrolling and the plain copy).
    void choosingAPdfStopsScrollingAndFreezesTheSize() {
        Workspace workspace = readerWorkspace();
        const QString id = Text::newUuid();
        WorkspaceFixture::personOf(workspace, QStringLiteral("a-room")).documents =
            QList<SavedDocument>{SavedDocument(id, QStringLiteral("Scene 4"), id + QStringLiteral(".pdf"))};
        // The PDF is sealed under the document's own id through beforeStart, so it lies in the
        // vault when the store starts.
        ReaderScene scene(QStringLiteral("a-room"), workspace,
                          [&] { StoreHarness::seal(id, MediaFixtures::pdf(QStringLiteral("Scene 4"))); });
        scene.store->openReaderWindow();
        QVERIFY(scene.reader());
        QVERIFY(scene.page->settle());
        // Setting the value from code does not send the control's "moved" signal, which stands for
        // the user's hand. It is therefore raised by the next line, as "activated" is for the
        // script chooser below.
        FOUND(scene.find(QStringLiteral("textSize")))->setProperty("value", 40);
        QMetaObject::invokeMethod(scene.find(QStringLiteral("textSize")), "moved");
        QVERIFY(scene.click(QStringLiteral("autoScroll")));
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("pointsPerSecond").toDouble(),
                 35.0);

        // The saved PDF: scrolling stops and the text size is left alone.
        QQuickItem *script = FOUND(scene.find(QStringLiteral("script")));
        // Two entries: the text sides at index 0 and the one saved PDF at index 1.
        QCOMPARE(script->property("count").toInt(), 2);
        script->setProperty("currentIndex", 1);
        QMetaObject::invokeMethod(script, "activated", Q_ARG(int, 1));
        QVERIFY(scene.page->settle());
        // The text view is removed and not merely hidden, and its timer goes with it.
        QVERIFY(!scene.find(QStringLiteral("readerText")));
        QVERIFY(scene.find(QStringLiteral("readerDocument")));
        QVERIFY(!FOUND(scene.find(QStringLiteral("textSize")))->isEnabled());
        auto *loader = scene.reader()->findChild<LocalDocumentLoader *>();
        QVERIFY(loader);
        // The document loads in the background, so nothing about it can be read before loading()
        // turns false. The failure text is compared next, so that a failed load is reported with
        // its reason and not as a wrong page count.
        QVERIFY(QTest::qWaitFor([&] { return !loader->loading(); }, 30000));
        QCOMPARE(loader->failure(), QString());
        QCOMPARE(loader->pageCount(), 1);
        QCOMPARE(loader->title(), QStringLiteral("Scene 4"));
        // The path is kept in a string of the test's own, because the file is looked for again
        // after the document view has been left.
        const QString copy = loader->file();
        QVERIFY(QFile::exists(copy));

        // The text sides again, at the size they had, standing still; the PDF's copy is gone.
        script->setProperty("currentIndex", 0);
        QMetaObject::invokeMethod(script, "activated", Q_ARG(int, 0));
        QVERIFY(scene.page->settle());
        QVERIFY(scene.find(QStringLiteral("readerText")));
        // The size is still the 40 set before the PDF, while scrolling does not start again by
        // itself although it was running then.
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("size").toDouble(), 40.0);
        QCOMPARE(FOUND(scene.find(QStringLiteral("readerText")))->property("pointsPerSecond").toDouble(),
                 0.0);
        QVERIFY(FOUND(scene.find(QStringLiteral("textSize")))->isEnabled());
        QVERIFY(!QFile::exists(copy));
    }

    // Missing sides do not stop the window from opening, unlike a missing person or workspace. The
    // page opens and says that there are none.
    void aTalentWithoutSidesShowsTheEmptyState() {
        ReaderScene scene(QStringLiteral("a-waiting"));
        scene.store->openReaderWindow();
        QVERIFY(scene.reader());
        QVERIFY(scene.page->settle());
        QVERIFY(scene.find(QStringLiteral("noTextSides")));
        QVERIFY(!scene.find(QStringLiteral("readerText")));
        QCOMPARE(FOUND(scene.find(QStringLiteral("noTextSides")))->property("title").toString(),
                 QStringLiteral("No text sides saved"));
    }

    // Each row changes one thing the open window depends on: the selection, the day, the
    // production, the sign-in, the access or the roster.
    void theWindowClosesWhenItsContextGoes_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another talent selected") << "person";
        QTest::newRow("another date") << "date";
        QTest::newRow("another production") << "production";
        QTest::newRow("signed out") << "sign out";
        QTest::newRow("access revoked") << "revoke";
        QTest::newRow("talent removed from the day") << "roster";
    }

    // Opens the window for "a-room", makes the row's change through the store and expects the
    // window to go without being asked.
    void theWindowClosesWhenItsContextGoes() {
        QFETCH(QString, change);
        ReaderScene scene(QStringLiteral("a-room"));
        scene.store->openReaderWindow();
        // A QPointer turns null when the window is destroyed, so it can be tested later without
        // touching a deleted object.
        QPointer<QWindow> window = scene.store->readerWindow();
        QVERIFY(window && window->isVisible());
        if (change == QLatin1String("person"))
            scene.store->setSelectedPersonId(QStringLiteral("a-waiting"));
        else if (change == QLatin1String("date"))
            scene.store->setDate(QStringLiteral("2026-03-05"));
        else if (change == QLatin1String("production"))
            scene.store->setProductionId(WorkspaceFixture::readOnly);
        else if (change == QLatin1String("sign out"))
            scene.store->signOut();
        else if (change == QLatin1String("revoke"))
            scene.store->revokeAccess();
        else {
            // Works on a copy and sets it back whole. The person stays selected by id but is no
            // longer on the day, which has to be enough to close the window.
            Workspace workspace = *scene.store->workspace();
            workspace.days[0].people.removeIf([](const Person &person) { return person.id == "a-room"; });
            scene.store->setWorkspace(workspace);
        }
        // The store gives the window up at once, within the call that made the change. The object
        // itself is deleted later from the event loop, so its end has to be waited for.
        QVERIFY(!scene.store->readerWindow());
        QVERIFY(QTest::qWaitFor([&] { return !window; }));

        // The reader button then opens a new window for whoever is selected now.
        if (change == QLatin1String("person")) {
            // Only this change leaves a person for whom a window may open, so the other rows stop
            // before this point.
            scene.store->openReaderWindow();
            QVERIFY(scene.reader());
            QVERIFY(scene.page->settle());
            QCOMPARE(scene.text(QStringLiteral("readerSubtitle")),
                     QStringLiteral("First a-waiting Last · Role"));
        }
    }

    // Closing the window by hand does not go through the store, so the store still holds the old
    // one and has to notice at the next request that it is no longer usable.
    void aWindowClosedByTheUserIsReplaced() {
        ReaderScene scene(QStringLiteral("a-room"));
        scene.store->openReaderWindow();
        QPointer<QQuickWindow> first = scene.reader();
        QVERIFY(first);
        QVERIFY(scene.page->settle());
        // Watched as a sign of the window's views: if the scroller is gone, its timer can no
        // longer run behind a closed window.
        QPointer<ReaderScroller> scroller = first->findChild<ReaderScroller *>();
        QVERIFY(scroller);
        first->close();
        // Gives the event loop a turn, in which the views are destroyed.
        QVERIFY(scene.page->settle());
        // Its views went with it; the store keeps the closed window until the next one.
        QVERIFY(!scroller);
        QCOMPARE(scene.reader(), first.data());
        QVERIFY(!first->isVisible());

        scene.store->openReaderWindow();
        // Holds whether the old window is still waiting to be deleted or already gone: a new,
        // non-null window differs from both.
        QVERIFY(scene.reader() && scene.reader() != first);
        QVERIFY(scene.reader()->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return !first; }));
    }

    // Opens on the second screen because the main window is on the first, then moves to the first
    // and back, comparing the whole frame each time.
    void theWindowOpensOnTheOtherScreen() {
        // Without the two screens described in main() the rest of this test would have nothing to
        // move between.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        ReaderScene scene(QStringLiteral("a-room"));
        scene.store->openReaderWindow();
        QQuickWindow *window = scene.reader();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The second screen is too low for the whole window: it gets the screen's height, frame included.
        const QMargins frame = window->frameMargins();
        // The frame's margins are added before centring, because it is the whole framed window
        // that has to fit. At least 820 high is asked for and 700 is there, so the height is cut
        // to 700.
        const QRect onSecond = ReaderWindow::centred(QSize(720, 820).grownBy(frame), secondScreen);
        QCOMPARE(onSecond.height(), 700);
        QCOMPARE(window->frameGeometry(), onSecond);
        QVERIFY(FOUND(scene.find(QStringLiteral("moveToNextScreen")))->isEnabled());

        // And back, at the size it has now.
        QVERIFY(scene.click(QStringLiteral("moveToNextScreen")));
        // Centred with the size the window has now, not the 820 it first asked for. At 700 high it
        // fits the first screen's 900 and leaves 100 above and below.
        const QRect onFirst = ReaderWindow::centred(onSecond.size(), firstScreen);
        QCOMPARE(onFirst.center(), firstScreen.center());
        QCOMPARE(window->frameGeometry(), onFirst);
        // This time the store is asked directly and not through the button. The window must come
        // back to exactly the frame it had.
        scene.store->moveReaderToNextScreen();
        QCOMPARE(window->frameGeometry(), onSecond);
    }

    // The scroller has to be destroyed together with the item it belongs to; a timer that went on
    // would tick for a view that no longer exists.
    void theTimerEndsWithTheView() {
        QmlPage page(QSize(720, 600));
        ShownText shown = showText(page, longSides());
        QVERIFY(shown.scroller);
        QPointer<ReaderScroller> scroller = shown.scroller;
        // From here on the pointers in shown are invalid, and only the QPointer taken before may
        // be read.
        delete shown.item;
        QVERIFY(page.settle());
        QVERIFY(!scroller);
    }
};

int main(int argc, char *argv[]) {
    // This machine has two screens, so that the reader's window has somewhere to go.
    QTemporaryFile screens;
    // Opening creates the file and gives it the name passed on below. The object is declared
    // before the application, so the file is removed only after the application is gone.
    if (!screens.open())
        return 1;
    // Each arg() fills the lowest number still open, so the order of the calls has to follow %1 to
    // %8. The numbers come from the same constants the tests compare with, so the screens and the
    // expectations cannot drift apart.
    screens.write(QStringLiteral(R"({"screens": [
        {"name": "first", "x": %1, "y": %2, "width": %3, "height": %4},
        {"name": "second", "x": %5, "y": %6, "width": %7, "height": %8}]})")
                      .arg(firstScreen.x())
                      .arg(firstScreen.y())
                      .arg(firstScreen.width())
                      .arg(firstScreen.height())
                      .arg(secondScreen.x())
                      .arg(secondScreen.y())
                      .arg(secondScreen.width())
                      .arg(secondScreen.height())
                      .toUtf8());
    // Closing writes the buffered text to disk so that the platform plugin can read it. The file
    // itself stays until the object is destroyed.
    screens.close();
    // Must come before the application object, which loads the platform plugin when it is
    // constructed; later the variable would have no effect. This is also why the program has its
    // own main() and does not use QTEST_MAIN.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QGuiApplication application(argc, argv);
    ReaderTest test;
    // Tells QTest where this source file lies, which QTEST_MAIN would otherwise do.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_reader.moc"
