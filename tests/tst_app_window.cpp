#include "AppWindow.h"
#include "Clock.h"
#include "DayReport.h"
#include "DesktopPalette.h"
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"
#include "NativeUpdateClient.h"
#include "QmlPage.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "WorkspaceFixture.h"
#include "platform/DesktopDialogs.h"
#include "platform/MovieFilePanel.h"
#include "platform/OwnerPasswordPrompt.h"
#include "shell/DudidirApp.h"
#include "shell/SymbolIcons.h"
#include "shell/UpdatesCheck.h"
#include "shell/WindowFonts.h"
#include "shell/WindowLoad.h"
#include "shell/WindowSymbols.h"
#include "store/Screen.h"
#include "views/RootViewLogic.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The device owner as the application asks them: in the window's own password dialog, proven only by
// `password`.
class PromptedOwner : public OwnerAuthentication {
public:
    bool isAvailable() override { return true; }
    QCoro::Task<bool> authenticate(QString reason) override {
        reasons.append(reason);
        const std::optional<QString> typed = co_await prompt->ask(reason);
        co_return typed == password;
    }

    // The store's prompt, once the store exists.
    OwnerPasswordPrompt *prompt = nullptr;
    QString password = QStringLiteral("ownersecret");
    QStringList reasons;
};
QRectF scene(const QQuickItem *item) {
    return item ? item->mapRectToScene(item->boundingRect()) : QRectF();
}

// Whether the rows of people shown start their call times and their states at one x each; false with fewer
// than two rows.
bool sameColumns(const QmlPage &page) {
    QList<qreal> times;
    QList<qreal> states;
    QList<const QQuickItem *> below{page.window()->contentItem()};
    while (!below.isEmpty()) {
        const QQuickItem *item = below.takeLast();
        if (!item->isVisible())
            continue;
        if (item->objectName().startsWith("callTime-"))
            times.append(scene(item).left());
        else if (item->objectName().startsWith("arrival-"))
            states.append(scene(item).left());
        for (const QQuickItem *child : item->childItems())
            below.append(child);
    }
    const auto one = [](const QList<qreal> &xs) {
        return xs.size() > 1 &&
               std::all_of(xs.begin(), xs.end(), [&](qreal x) { return qFuzzyCompare(x, xs.first()); });
    };
    if (!one(times) || !one(states))
        qWarning() << "call times at" << times << "states at" << states;
    return one(times) && one(states);
}

// The names of the rows of people shown that are cut short or go on to a second line.
QStringList cutNames(const QmlPage &page) {
    QStringList cut;
    QList<const QQuickItem *> below{page.window()->contentItem()};
    while (!below.isEmpty()) {
        const QQuickItem *item = below.takeLast();
        if (!item->isVisible())
            continue;
        if (item->objectName().startsWith("name-") &&
            (item->property("truncated").toBool() || item->property("lineCount").toInt() > 1))
            cut.append(item->property("text").toString());
        for (const QQuickItem *child : item->childItems())
            below.append(child);
    }
    return cut;
}

// The window of a store: the application around it and Main loaded offscreen. By default the store starts
// without a saved workspace.
struct Window : AppWindow {
    using AppWindow::AppWindow;

    QObject *action(const QString &name) { return page.window()->findChild<QObject *>(name); }

    // What the rehearsal opens: the fictional day of the fictional production.
    void openRehearsal() {
        const Workspace rehearsal = Workspace::rehearsalDay();
        store.setProductionId(rehearsal.days.first().productionId);
        store.setDate(rehearsal.days.first().date);
        store.setWorkspace(rehearsal);
        page.settle();
    }

    void type(QQuickItem *field, const QString &text) {
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(page.window(), c.toLatin1());
        page.settle();
    }
};

} // namespace

// The window as a person meets it: sign-in without a workspace, the workspace frame after the rehearsal
// opens, the menu commands, the updates sheet and the one alert.
class TstAppWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The window's own file dialogs are what this test reads; a desktop session's platform theme (GTK's,
        // the portal's) would show its own instead.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // The faces of the application's font that the workspace window draws as it opens are the ones its start
    // prepares ahead, while the window is read.
    void openingFacesArePreparedAhead() {
        Window window;
        window.openRehearsal();
        const QString family = QGuiApplication::font().family();
        QList<WindowFonts::Face> drawn;
        QList<QQuickItem *> items{window.page.window()->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            items.append(item->childItems());
            if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit") &&
                !item->inherits("QQuickTextInput"))
                continue;
            const QFont font = item->property("font").value<QFont>();
            const WindowFonts::Face face{font.weight(), font.pixelSize()};
            if (font.family() == family && !drawn.contains(face))
                drawn.append(face);
        }
        for (const WindowFonts::Face &face : drawn)
            QVERIFY2(WindowFonts::faces.contains(face),
                     qPrintable(QStringLiteral("%1 at %2 px").arg(face.weight).arg(face.pixelSize)));
        for (const WindowFonts::Face &face : WindowFonts::faces)
            QVERIFY2(drawn.contains(face),
                     qPrintable(QStringLiteral("unused: %1 at %2 px").arg(face.weight).arg(face.pixelSize)));
    }

    // The symbols the workspace window draws as it opens are among those its start draws ahead, at their
    // sides, and so is its logo.
    void openingSymbolsAreDrawnAhead() {
        Window window;
        window.openRehearsal();
        QList<WindowSymbols::Glyph> drawn;
        int marks = 0;
        QList<QQuickItem *> items{window.page.window()->contentItem()};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            items.append(item->childItems());
            const QUrl source = item->inherits("QQuickImageBase") ? item->property("source").toUrl() : QUrl();
            // The logo is scaled ahead too, to the one size it opens at.
            if (source.scheme() == "image" && source.host() == "brand") {
                QCOMPARE(item->property("sourceSize").toSize(), WindowLoad::openingMark);
                ++marks;
            }
            if (source.scheme() != "image" || source.host() != "symbol")
                continue;
            const QSize side = item->property("sourceSize").toSize();
            QCOMPARE(side.width(), side.height());
            const WindowSymbols::Glyph glyph{source.path().section('/', 2), side.width()};
            if (!drawn.contains(glyph))
                drawn.append(glyph);
        }
        QCOMPARE(marks, 1);
        for (const WindowSymbols::Glyph &glyph : drawn)
            QVERIFY2(WindowSymbols::glyphs.contains(glyph),
                     qPrintable(QStringLiteral("{\"%1\", %2}").arg(glyph.symbol).arg(glyph.side)));
        // The list also holds the other state of a symbol that changes with the day; each is a known symbol.
        for (const WindowSymbols::Glyph &glyph : WindowSymbols::glyphs)
            QVERIFY2(!SymbolIcons::file(glyph.symbol).isEmpty(), qPrintable(glyph.symbol));
    }

    void signInScreen() {
        Window window;
        QVERIFY(window.shows("googleButton"));
        QVERIFY(!window.shows("appleButton")); // there is no Sign in with Apple on Linux
        QVERIFY(!window.shows("signOut"));
        QCOMPARE(window.text("title"), "Welcome back.");
        QVERIFY(window.shows("ssoButton"));
        QVERIFY(window.shows("passkeyInBrowser"));
        QVERIFY(!window.shows("emailForm"));
        QVERIFY(!window.shows("progressLine"));
        window.page.shot("SignIn");

        // The e-mail form: a password of one space is something typed.
        QVERIFY(window.page.click(window.item("emailButton")));
        QVERIFY(window.shows("emailForm"));
        QVERIFY(FOUND(window.item("emailField"))->hasActiveFocus());
        window.type(window.item("emailField"), "casting@example.com");
        QVERIFY(!FOUND(window.item("submitEmail"))->isEnabled());
        window.type(window.item("passwordField"), " ");
        QVERIFY(FOUND(window.item("submitEmail"))->isEnabled());
        QVERIFY(window.page.click(window.item("emailButton")));
        QVERIFY(!window.shows("emailForm"));
    }

    // A refused password sign-in: the service's sentence in the alert, the e-mail kept, the password gone.
    void refusedPasswordSignIn() {
        Window window;
        window.harness.service.on(
            "POST", "/api/auth/login",
            FakeDudidirService::json(401, QJsonObject{{"message", "Wrong e-mail or password."}}));
        QVERIFY(window.page.click(window.item("emailButton")));
        window.type(window.item("emailField"), "casting@example.com");
        window.type(window.item("passwordField"), "secret");
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(window.shows("alertMessage"), 20000);
        QCOMPARE(window.text("alertMessage"), "Wrong e-mail or password.");
        QCOMPARE(window.harness.service.requests("POST", "/api/auth/login").size(), 1);
        QCOMPARE(window.harness.service.requests("POST", "/api/auth/login").first().json().value("email"),
                 "casting@example.com");
        QCOMPARE(FOUND(window.item("emailField"))->property("text").toString(), "casting@example.com");
        QCOMPARE(FOUND(window.item("passwordField"))->property("text").toString(), QString());
        window.page.shot("SignInRefused");

        // OK clears the error; the alert comes back with the next one, which Return dismisses.
        QVERIFY(window.page.click(window.item("alertOk")));
        QTRY_VERIFY(!window.store.error());
        QTRY_VERIFY(!window.shows("alertMessage"));
        window.store.setError(QStringLiteral("Another sentence."));
        QTRY_VERIFY(window.shows("alertMessage"));
        QCOMPARE(window.text("alertMessage"), "Another sentence.");
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(!window.store.error());
        QCOMPARE(window.harness.service.requests("POST", "/api/auth/login").size(), 1);
    }

    void codeStepAndProgress() {
        Window window;
        window.store.setChallenge(QJsonObject{{"userId", "u1"}});
        window.page.settle();
        QCOMPARE(window.text("title"), "Verify it’s you.");
        QVERIFY(!window.shows("ssoButton"));
        QVERIFY(!window.shows("googleButton"));
        QVERIFY(window.shows("codeField"));
        QVERIFY(!FOUND(window.item("submitCode"))->isEnabled());
        window.type(window.item("codeField"), "123456");
        QVERIFY(FOUND(window.item("submitCode"))->isEnabled());
        QVERIFY(FOUND(window.item("restartSignIn"))->isEnabled());

        window.store.setBusy(true);
        window.page.settle();
        QVERIFY(!window.shows("progressLine")); // busy without a status shows no line
        window.store.setSignInStatus(QStringLiteral("Verifying sign-in…"));
        window.page.settle();
        QVERIFY(window.shows("progressLine"));
        QVERIFY(!FOUND(window.item("submitCode"))->isEnabled());
        QVERIFY(!FOUND(window.item("restartSignIn"))->isEnabled());
        QVERIFY(!FOUND(window.item("rehearsalLink"))->isEnabled());

        window.store.setBusy(false);
        window.store.setSignInStatus(std::nullopt);
        window.store.setBrowserMethod(QStringLiteral("google"));
        window.store.setChallenge(std::nullopt);
        window.page.settle();
        QVERIFY(window.shows("browserWaiting"));
        QVERIFY(window.shows("browserCancel"));
        window.store.setIsRecording(true);
        window.page.settle();
        QVERIFY(!FOUND(window.item("rehearsalLink"))->isEnabled());
    }

    void workspaceFrame() {
        Window window;
        window.openRehearsal();
        QVERIFY(!window.shows("googleButton"));
        QVERIFY(window.shows("signOut"));
        QVERIFY(FOUND(window.item("signOut"))->isEnabled());
        QCOMPARE(window.text("pageTitle"), "Your casting day");
        QCOMPARE(window.text("footerTitle"), "Local rehearsal");
        QCOMPARE(window.text("footerDetail"), "Fictional data · stays on this computer");
        QCOMPARE(window.text("notice"), "Saved locally · ready for the room");
        QCOMPARE(window.text("storage"), "Device storage");
        QVERIFY(!window.shows("working"));
        QCOMPARE(FOUND(window.item("productionPicker"))->property("currentText").toString(),
                 window.store.production()->name);
        const auto *arrow =
            FOUND(window.item("productionPicker"))->property("indicator").value<QQuickItem *>();
        QVERIFY(arrow && arrow->isVisible());
        QCOMPARE(QSizeF(arrow->implicitWidth(), arrow->implicitHeight()), QSizeF(10, 6));
        window.page.shot("Workspace");

        // The sidebar and the bar set the page; talent and record have no row.
        QVERIFY(window.page.click(window.item("page:Session room")));
        QCOMPARE(window.store.screen(), Screen::roster);
        QCOMPARE(window.text("pageTitle"), "Session room");
        QVERIFY(!window.page.find("page:Talent") && !window.page.find("page:Record"));
        QVERIFY(window.page.click(window.item("storage")));
        QCOMPARE(window.store.screen(), Screen::uploads);
        QVERIFY(window.page.click(window.item("profile")));
        QCOMPARE(window.store.screen(), Screen::profile);
        QVERIFY(window.page.click(window.item("page:Lobby board")));
        QCOMPARE(window.text("pageTitle"), "Lobby board"); // inside the workspace: sidebar and bar stay
        QVERIFY(window.shows("statusStrip"));

        // While syncing only "Sign out" waits, as it does while the store is busy; while recording nothing of
        // the frame may be used.
        window.store.setSyncing(true);
        window.page.settle();
        QVERIFY(window.shows("working"));
        QVERIFY(!FOUND(window.item("signOut"))->isEnabled());
        QVERIFY(FOUND(window.item("productionPicker"))->isEnabled());
        window.store.setSyncing(false);
        window.store.setBusy(true);
        window.page.settle();
        QVERIFY(!FOUND(window.item("signOut"))->isEnabled());
        window.store.setBusy(false);
        window.page.settle();
        QVERIFY(FOUND(window.item("signOut"))->isEnabled());
        window.store.setIsRecording(true);
        window.page.settle();
        for (const char *name : {"signOut", "productionPicker", "storage", "profile", "pages"})
            QVERIFY2(!FOUND(window.item(name))->isEnabled(), name);
        window.store.setIsRecording(false);

        window.store.setNotice(QStringLiteral("Ada Lovelace · saved on this device"));
        window.page.settle();
        QCOMPARE(window.text("notice"), "Ada Lovelace · saved on this device");

        // The recording page fills the window; "Sign out" stays.
        window.store.setScreen(Screen::record);
        window.page.settle();
        QVERIFY(!window.shows("statusStrip"));
        QVERIFY(window.shows("signOut"));
        QCOMPARE(window.text("recordTitle"), "Record a take");

        QVERIFY(window.page.click(window.item("signOut")));
        QTRY_VERIFY(window.shows("googleButton"));
        QVERIFY(!window.shows("signOut"));
    }

    // One row of chrome: "Sign out" stands in the menu bar's row and the content starts right below it. The
    // menus underline their access keys only while Alt is held.
    void oneChromeRow() {
        Window window;
        window.openRehearsal();
        const QRectF chrome = scene(window.item("chrome"));
        const QRectF signOut = scene(window.item("signOut"));
        QVERIFY(chrome.contains(signOut));
        QCOMPARE(scene(window.item("face")).top(), chrome.bottom());

        QQuickItem *menus = FOUND(window.item("menus"));
        QQuickItem *file = nullptr;
        QVERIFY(QMetaObject::invokeMethod(menus, "itemAt", Q_RETURN_ARG(QQuickItem *, file), Q_ARG(int, 0)));
        QVERIFY(file);
        QCOMPARE(file->property("text").toString(), "&File");
        const auto underlined = [file] {
            return file->property("contentItem").value<QQuickItem *>()->property("mnemonicVisible").toBool();
        };
        QVERIFY(!underlined());
        QTest::keyPress(window.page.window(), Qt::Key_Alt);
        QVERIFY(window.page.settle());
        QVERIFY(underlined());
        QTest::keyRelease(window.page.window(), Qt::Key_Alt);
        QVERIFY(window.page.settle());
        QVERIFY(!underlined());
    }

    // At its least size the window keeps the content's least size below the menu bar, and every row of the
    // sidebar can be clicked there and opens its page. Nothing lies over anything else there: the sidebar's
    // footer is below its rows, the page is drawn between the bars above and below it, which are opaque, and
    // the rows of people keep their columns and show their names whole, on two lines where one is too short.
    void sidebarEdge_data() {
        QTest::addColumn<int>("desktop");
        for (qsizetype at = 0; at < DesktopPalette::all().size(); ++at)
            QTest::addRow("%s", DesktopPalette::all()[at].name) << int(at);
    }

    // The sidebar and the page meet at a hairline in the outline colour of the window's panels, with no band
    // of another colour beside it (Qt's own handle is a band of the desktop's button colour, which KDE's dark
    // theme sets apart from the window's).
    void sidebarEdge() {
        QFETCH(int, desktop);
        const QPalette desktopPalette = QGuiApplication::palette();
        const auto restore = qScopeGuard([&] { QGuiApplication::setPalette(desktopPalette); });
        QGuiApplication::setPalette(DesktopPalette::all()[desktop].palette());
        Window window;
        window.openRehearsal();
        QQuickItem *sidebar = window.item("sidebar");
        QQuickItem *handle = window.item("splitHandle");
        QVERIFY(sidebar && handle);
        const QRectF edge = scene(handle);
        QCOMPARE(edge.width(), 1.0);
        QCOMPARE(edge.left(), scene(sidebar).right());
        const QImage shown =
            window.page.shot(QStringLiteral("Workspace edge, ") + DesktopPalette::all()[desktop].name);
        const int y = int(edge.center().y());
        const QColor canvas = window.page.window()->color();
        QColor line = handle->property("color").value<QColor>();
        const double a = line.alphaF();
        line = QColor::fromRgbF(float(line.redF() * a + canvas.redF() * (1 - a)),
                                float(line.greenF() * a + canvas.greenF() * (1 - a)),
                                float(line.blueF() * a + canvas.blueF() * (1 - a)));
        const auto near = [](const QColor &drawn, const QColor &wanted) {
            return std::abs(drawn.red() - wanted.red()) <= 2 &&
                   std::abs(drawn.green() - wanted.green()) <= 2 &&
                   std::abs(drawn.blue() - wanted.blue()) <= 2;
        };
        const int x = int(edge.left());
        QVERIFY2(near(shown.pixelColor(x, y), line), qPrintable(shown.pixelColor(x, y).name()));
        QCOMPARE(shown.pixelColor(x - 1, y).name(), sidebar->property("color").value<QColor>().name());
        QCOMPARE(shown.pixelColor(x + 1, y).name(), canvas.name());
    }

    // The pointer takes hold of the hairline over a band on both sides of it, not on the line alone: dragged
    // from there, the sidebar widens by as much as the pointer moves.
    void sidebarEdgeGrip_data() {
        QTest::addColumn<int>("offset");
        QTest::newRow("3 px left of the line, over the sidebar") << -3;
        QTest::newRow("1 px left of the line") << -1;
        QTest::newRow("on the line") << 0;
        QTest::newRow("1 px right of the line") << 1;
        QTest::newRow("3 px right of the line, over the page") << 3;
    }

    void sidebarEdgeGrip() {
        QFETCH(int, offset);
        Window window;
        window.openRehearsal();
        QQuickItem *sidebar = FOUND(window.item("sidebar"));
        const QRectF edge = scene(FOUND(window.item("splitHandle")));
        const qreal width = sidebar->width();
        const QPoint grip(int(edge.left()) + offset, int(edge.center().y()));
        QTest::mousePress(window.page.window(), Qt::LeftButton, Qt::NoModifier, grip);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window.page.window(), grip + QPoint(5 * step, 0));
        QTest::mouseRelease(window.page.window(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(20, 0));
        window.page.settle();
        QCOMPARE(sidebar->width(), width + 20);
    }

    // On the laptops people bring, with a desktop panel and the window's title bar, the window opens within
    // the room the desktop leaves and can be made as small as that room, with the same least size before and
    // after sign-in; at either size the status strip and the sidebar's last entry are on screen, the entry's
    // highlight clear of the sidebar's footer.
    void theWindowFitsTheDesktop_data() {
        QTest::addColumn<QSize>("workArea");
        QTest::newRow("1366×768 with a panel") << QSize(1366, 736);
        QTest::newRow("1920×1080 at 150 % with a panel") << QSize(1280, 688);
    }

    void theWindowFitsTheDesktop() {
        QFETCH(QSize, workArea);
        const QSize titleBar(0, RootViewLogic::assumedTitleBar);
        const auto fits = [&](QSize size) {
            return (size + titleBar).boundedTo(workArea) == size + titleBar;
        };
        Window window;
        QQuickWindow *shown = window.page.window();
        const QSize least = shown->minimumSize();
        QVERIFY2(fits(least), qPrintable(QStringLiteral("%1×%2").arg(least.width()).arg(least.height())));
        const QSize opening = RootViewLogic::openingSize(workArea, QMargins());
        QVERIFY(fits(opening));
        QVERIFY(opening.expandedTo(least) == opening);

        // The sign-in screen keeps its ways in on screen.
        shown->resize(least);
        QTRY_COMPARE(shown->size(), least);
        QVERIFY(window.page.settle());
        window.page.shot("Least sign-in");
        const QRectF inWindow(QPointF(), shown->size());
        for (const char *name : {"googleButton", "emailButton", "rehearsalLink"})
            QVERIFY2(inWindow.contains(scene(FOUND(window.item(name)))), name);

        window.openRehearsal();
        QCOMPARE(shown->minimumSize(), least);
        for (const QSize size : {least, opening}) {
            shown->resize(size);
            QTRY_COMPARE(shown->size(), size);
            QVERIFY(window.page.settle());
            const QRectF content(QPointF(), shown->size());
            QVERIFY(content.contains(scene(FOUND(window.item("statusStrip")))));
            QVERIFY(content.contains(scene(FOUND(window.item("notice")))));

            QQuickItem *list = FOUND(window.item("pages"));
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QVERIFY(window.page.settle());
            const QString last = RootViewLogic().sidebar().last().toMap().value("title").toString();
            QQuickItem *entry = FOUND(window.item("page:" + last));
            QVERIFY(window.page.click(entry));
            QVERIFY(window.page.settle());
            const QRectF inSight = scene(list);
            QVERIFY(content.contains(inSight));
            QVERIFY2(scene(entry).top() >= inSight.top() && scene(entry).bottom() + 4 <= inSight.bottom(),
                     "The last entry's highlight meets the sidebar's footer");
        }

        // The recording page, over the whole window, keeps its button and the way back on screen.
        shown->resize(least);
        QTRY_COMPARE(shown->size(), least);
        window.store.setSelectedPersonId(window.store.people().first().id);
        window.store.setScreen(Screen::record);
        QVERIFY(window.page.settle());
        window.page.shot("Least recording");
        const QRectF content(QPointF(), shown->size());
        for (const char *name : {"primary", "backToSession", "toggleSides"})
            QVERIFY2(content.contains(scene(FOUND(window.item(name)))), name);
    }

    void leastSize() {
        Window window;
        window.openRehearsal();
        QQuickWindow *shown = window.page.window();
        shown->resize(shown->minimumSize());
        QTRY_COMPARE(shown->size(), shown->minimumSize());
        QVERIFY(window.page.settle());
        QCOMPARE(FOUND(window.item("face"))->size(), QSizeF(RootViewLogic::contentMinimum()));
        window.page.shot("LeastWindow");

        const QRectF footer = scene(window.item("footerTitle")).united(scene(window.item("footerDetail")));
        QVERIFY2(scene(window.item("pages")).bottom() <= footer.top(),
                 "The sidebar's footer overlaps its rows");
        QVERIFY(footer.bottom() <= shown->height());

        QQuickItem *frame = window.item("pageTitle");
        while (frame && !frame->inherits("QQuickScrollView"))
            frame = frame->parentItem();
        QVERIFY(frame);
        QVERIFY(frame->clip());
        for (const char *bar : {"workspaceBar", "statusStrip"}) {
            QQuickItem *item = FOUND(window.item(bar));
            QCOMPARE(item->property("color").value<QColor>().alpha(), 255);
            QVERIFY2(!scene(item).intersects(scene(frame)), bar);
        }
        QVERIFY(sameColumns(window.page));
        QCOMPARE(cutNames(window.page), QStringList());
        QVERIFY(scene(window.item("row-rehearsal-1")).contains(scene(window.item("showCode-rehearsal-1"))));

        QQuickItem *list = FOUND(window.item("pages"));
        const QRectF inSight = list->mapRectToScene(list->boundingRect());
        for (const QVariant &entry : RootViewLogic().sidebar()) {
            const QVariantMap row = entry.toMap();
            const QString title = row.value("title").toString();
            QQuickItem *item = window.item("page:" + title);
            QVERIFY2(item, qPrintable(title));
            // A row out of sight is scrolled to with the wheel, as a person would.
            for (int turn = 0; turn < 20 && !inSight.contains(item->mapRectToScene(item->boundingRect()));
                 ++turn) {
                QWheelEvent wheel(inSight.center(), shown->mapToGlobal(inSight.center()), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QGuiApplication::sendEvent(shown, &wheel);
                QVERIFY(window.page.settle());
            }
            QVERIFY2(inSight.contains(item->mapRectToScene(item->boundingRect())), qPrintable(title));
            QVERIFY(window.page.click(item));
            QCOMPARE(window.store.screen(), Screen::Page(row.value("page").toInt()));
            window.page.shot("Least " + title);
        }
    }

    // On a window as wide as a large screen a page stops growing at a width that reads well and stands in the
    // middle between the sidebar and the window's edge: in the check-in table a name stays near its room
    // action. At the usual size the page takes the width there is.
    void aWidePageStaysReadable_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("usual size") << QSize(1440, 940) << false;
        QTest::newRow("2560 wide") << QSize(2560, 1400) << true;
    }

    void aWidePageStaysReadable() {
        QFETCH(QSize, size);
        QFETCH(bool, clamped);
        Window window;
        window.openRehearsal();
        window.page.window()->resize(size);
        window.store.setScreen(Screen::sheet);
        QVERIFY(window.page.settle());
        const QRectF page = scene(FOUND(window.item("pageColumn")));
        QQuickItem *frame = FOUND(window.item("pageColumn"))->parentItem();
        while (frame && !frame->inherits("QQuickScrollView"))
            frame = frame->parentItem();
        QVERIFY(frame);
        const qreal room = frame->property("availableWidth").toReal();
        QCOMPARE(page.width() < room - 60, clamped);
        QVERIFY(page.width() <= 1200);
        const QRectF view = scene(frame);
        const qreal left = page.left() - view.left();
        const qreal right = view.left() + room - page.right();
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
        const QRectF name = scene(FOUND(window.item("name-rehearsal-1")));
        const QRectF action = scene(FOUND(window.item("roomAction-rehearsal-1")));
        QVERIFY(action.right() - name.left() <= 1200);
        window.page.shot(QStringLiteral("Check-in sheet %1 wide").arg(size.width()));
    }

    // A page opened anew starts at its top, wherever the page before it was scrolled to.
    void aPageOpensAtItsTop() {
        Window window;
        window.openRehearsal();
        window.page.window()->resize(window.page.window()->minimumSize());
        QVERIFY(window.page.settle());
        QQuickItem *frame = window.item("pageTitle");
        while (frame && !frame->inherits("QQuickFlickable"))
            frame = frame->parentItem();
        QVERIFY(frame);
        const double bottom = frame->property("contentHeight").toDouble() - frame->height();
        QVERIFY2(bottom > 0, "The today page is taller than the least window");
        frame->setProperty("contentY", bottom);
        QVERIFY(window.page.settle());
        QVERIFY(window.page.click(window.item("page:Compare")));
        QCOMPARE(frame->property("contentY").toDouble(), 0.0);
        QCOMPARE(window.text("pageTitle"), "Compare");
    }

    // Without a file dialog of the desktop's, the window's own saves the report: the person goes to a folder,
    // types a name and presses Save (or Return), and the file there is the report, byte for byte. Where the
    // documents folder is missing, the dialog starts at home, where it can save at once.
    void savingTheReportInTheWindowsOwnDialog_data() {
        QTest::addColumn<bool>("documents");
        QTest::newRow("with a documents folder") << true;
        QTest::newRow("without one") << false;
    }

    void savingTheReportInTheWindowsOwnDialog() {
        QFETCH(bool, documents);
        QVERIFY(!DesktopDialogs::native());
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([realHome] { qputenv("HOME", realHome); });
        qputenv("HOME", QFile::encodeName(home.path()));
        if (documents)
            QVERIFY(QDir(home.path()).mkdir("Documents"));
        QVERIFY(QDir(home.path()).mkdir("Reports"));
        for (const char *name : {"Reports/older.csv", "Reports/notes.txt"}) {
            QFile file(home.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        Window window;
        window.openRehearsal();
        window.store.setScreen(Screen::wrap);
        QVERIFY(window.page.click(window.item("exportReport")));
        QTRY_VERIFY(window.shows("fileName"));
        // The folder as the folders that lead to it from home, with no path; the suggested name is selected
        // without its extension, so that typing keeps the kind.
        QVERIFY(window.shows("crumb:Home"));
        QCOMPARE(window.shows("crumb:Documents"), documents);
        QVERIFY(!window.page.find("crumb:" + home.path()));
        QCOMPARE(window.text("fileName"), window.store.reportFileName());
        const QString suggested = window.store.reportFileName();
        QCOMPARE(FOUND(window.item("fileName"))->property("selectedText").toString(),
                 suggested.left(suggested.lastIndexOf('.')));
        QCOMPARE(window.text("fileDialogAccept"), "Save");
        QVERIFY(FOUND(window.item("fileDialogAccept"))->isEnabled());
        QCOMPARE(window.shows("emptyFolder"), documents);
        window.page.shot(documents ? "SaveDialog" : "SaveDialogAtHome");

        // Home from the breadcrumb when the dialog began in the documents folder, then into the folder of
        // reports, which lists its folders and CSV files only.
        if (documents)
            QVERIFY(window.page.click(window.item("crumb:Home")));
        QVERIFY(!window.page.find("crumb:Documents"));
        QVERIFY(!window.shows("emptyFolder"));
        QVERIFY(window.page.click(window.item("fileEntry:Reports")));
        QVERIFY(window.shows("crumb:Reports"));
        QVERIFY(window.shows("fileEntry:older.csv"));
        QVERIFY(!window.page.find("fileEntry:notes.txt"));

        // A name of the person's own, without the extension, replacing the suggested one.
        QVERIFY(window.page.click(window.item("fileName")));
        QTest::keySequence(window.page.window(), QKeySequence::SelectAll);
        window.type(window.item("fileName"), "day one");
        QCOMPARE(window.text("fileName"), "day one");
        // Save is the dialog's default button: Return in the name field presses it as a click does.
        if (documents)
            QVERIFY(window.page.click(window.item("fileDialogAccept")));
        else
            QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_COMPARE(window.store.notice(), "Report exported");
        QCOMPARE(StoreHarness::contentOf(home.filePath("Reports/day one.csv")),
                 DayReport::csv(window.store.people(), window.store.takes()));
        QVERIFY(!window.shows("fileName"));
        QCOMPARE(window.store.error(), std::nullopt);

        // The next export of the run starts where this one went, suggesting the store's name there.
        QVERIFY(window.page.click(window.item("exportReport")));
        QTRY_VERIFY(window.shows("fileName"));
        QVERIFY(window.shows("crumb:Reports"));
        QVERIFY(window.shows("fileEntry:day one.csv"));
        QCOMPARE(window.text("fileName"), suggested);
        QVERIFY(window.page.click(window.item("fileDialogCancel")));
        QTRY_VERIFY(!window.shows("fileName"));
    }

    // "Import a recording…" without a desktop dialog: the window's own lists the movies of the movies folder,
    // and the one the person picks is what the store is handed when Open is pressed.
    void openingARecordingInTheWindowsOwnDialog() {
        QTemporaryDir home;
        const QByteArray realHome = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([realHome] { qputenv("HOME", realHome); });
        qputenv("HOME", QFile::encodeName(home.path()));
        QVERIFY(QDir(home.path()).mkdir("Videos"));
        for (const char *name : {"Videos/audition.MOV", "Videos/notes.txt"}) {
            QFile file(home.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        Window window;
        window.openRehearsal();
        QCoro::Task<std::optional<QString>> choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.shows("fileEntries"));
        QVERIFY(window.shows("crumb:Videos"));
        QVERIFY(!window.shows("fileName"));
        QVERIFY(!window.page.find("fileEntry:notes.txt"));
        QCOMPARE(window.text("fileDialogAccept"), "Open");
        QVERIFY(!FOUND(window.item("fileDialogAccept"))->isEnabled());
        QVERIFY(window.page.click(window.item("fileEntry:audition.MOV")));
        QVERIFY(window.page.click(window.item("fileDialogAccept")));
        QCOMPARE(runTask(std::move(choosing)), std::optional(home.filePath("Videos/audition.MOV")));
        QVERIFY(!window.shows("fileEntries"));
    }

    void publicDisplay_data() {
        QTest::addColumn<QString>("mode");
        // An item only the board (its room column) or the self check-in (its name search) has.
        QTest::addColumn<QString>("page");
        QTest::newRow("lobby") << "lobby"
                               << "inTheRoom";
        QTest::newRow("kiosk") << "kiosk"
                               << "nameSearch";
        QTest::newRow("any other mode") << "board"
                                        << "nameSearch";
    }

    // A locked display: no frame, no "Sign out", and the public never reads an error's own text.
    void publicDisplay() {
        QFETCH(QString, mode);
        QFETCH(QString, page);
        Window window;
        Workspace workspace = Workspace::rehearsalDay();
        workspace.publicDisplay =
            PublicDisplay{mode, workspace.days.first().productionId, workspace.days.first().date};
        window.store.setScreen(Screen::record);
        window.store.setWorkspace(workspace);
        window.page.settle();
        QVERIFY(window.shows("staffUnlock"));
        QVERIFY(!window.shows("signOut"));
        QVERIFY(!window.shows("chrome"));
        QVERIFY(!window.shows("statusStrip"));
        QVERIFY(window.shows(page));
        QVERIFY(!window.shows(page == QLatin1String("inTheRoom") ? "nameSearch" : "inTheRoom"));
        window.store.setError(QStringLiteral("This arrival has already moved on."));
        QTRY_VERIFY(window.shows("alertMessage"));
        QCOMPARE(window.text("alertMessage"),
                 "Please ask a member of the casting team for help. Your change has not been confirmed.");
        QCOMPARE(*window.store.error(), "This arrival has already moved on.");
    }

    // The program's own start: the engine starts reading the window before the store restores the last
    // workspace, and the window it then makes opens on that workspace's Today page; closing it takes the
    // window away.
    void programStart() {
        QmlPage look; // the application's look, and a failure for any QML warning
        StoreHarness harness;
        Workspace saved = WorkspaceFixture::workspace();
        saved.verifiedAt = saved.lastOpenedAt = Clock::now();
        harness.saveSignedIn(saved);
        WindowLoad load;
        DudidirStore &store = harness.start();
        QVERIFY(store.hasWorkspace());
        DudidirApp app(store);
        const QPointer<QQuickWindow> window = load.createWindow();
        QVERIFY(window);
        QCOMPARE(window->objectName(), "workspace");
        QCOMPARE(window->title(), "ORV Voridez");
        const std::function<QQuickItem *(QQuickItem *)> title = [&](QQuickItem *item) -> QQuickItem * {
            if (item->objectName() == QLatin1String("pageTitle"))
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = title(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *shown = title(window->contentItem());
        QVERIFY(shown);
        QCOMPARE(shown->property("text").toString(), "Your casting day");
        load.close();
        QVERIFY(!window);
    }

    // "Explore a local rehearsal" opens the fictional day on the Today page, and "Sync saved work"
    // (Ctrl+Shift+S) only says that a rehearsal is never sent: nothing reaches the service.
    void rehearsalFromSignIn() {
        Window window;
        QVERIFY(window.page.click(window.item("rehearsalLink")));
        QTRY_VERIFY(window.shows("statusStrip"));
        QCOMPARE(window.store.workspace()->ownerId, Workspace::rehearsalOwner);
        QVERIFY(StoreHarness::savedAsPublished(window.store));
        QCOMPARE(window.store.screen(), Screen::today);
        QCOMPARE(window.text("pageTitle"), "Your casting day");
        QCOMPARE(window.text("footerTitle"), "Local rehearsal");
        QCOMPARE(window.text("notice"), "Local rehearsal · fictional data · nothing is sent to ORV");

        QTest::keyClick(window.page.window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(window.text("notice"),
                     "Rehearsal changes stay on this device. They are never sent to ORV.");
        QVERIFY(window.harness.service.requests().isEmpty());
    }

    // "Sync saved work" in a signed-in workspace runs a full pass: the account is admitted again and the
    // end of the pass shows in the status strip.
    void syncSavedWork() {
        const WorkspaceFixture::FixedClock clock;
        Window window([](StoreHarness &harness) -> DudidirStore & { return harness.startSignedIn(); });
        window.harness.settle();
        const qsizetype admissions = window.harness.service.requests("GET", "/api/auth/me").size();
        QObject *sync = window.action("syncSavedWork");
        QVERIFY(sync->property("enabled").toBool());
        QMetaObject::invokeMethod(sync, "trigger");
        QTRY_COMPARE_WITH_TIMEOUT(window.text("notice"), "All queued work has been accepted by ORV.", 20000);
        QCOMPARE(window.harness.service.requests("GET", "/api/auth/me").size(), admissions + 1);
        QVERIFY(!window.store.syncing());
    }

    // "Staff unlock" asks the device owner in the window's password dialog. A wrong password leaves the
    // display locked and the public reads only the fixed sentence; the owner's password opens the session
    // room in the workspace.
    void staffUnlock() {
        const WorkspaceFixture::FixedClock clock;
        PromptedOwner *owner = nullptr;
        Window window([&owner](StoreHarness &harness) -> DudidirStore & {
            Workspace locked = WorkspaceFixture::workspace();
            locked.publicDisplay =
                PublicDisplay(QStringLiteral("lobby"), WorkspaceFixture::production, WorkspaceFixture::date);
            auto prompted = std::make_unique<PromptedOwner>();
            owner = prompted.get();
            DudidirStore::Dependencies dependencies;
            dependencies.ownerAuthentication = std::move(prompted);
            DudidirStore &store = harness.startSignedIn(locked, std::move(dependencies));
            owner->prompt = store.ownerPrompt();
            return store;
        });
        QVERIFY(window.shows("staffUnlock"));
        QVERIFY(!window.shows("ownerPassword"));

        QVERIFY(window.page.click(window.item("staffUnlock")));
        QTRY_VERIFY(window.shows("ownerPassword"));
        QCOMPARE(owner->reasons, QStringList{"Return to the private Voridez workspace"});
        window.type(window.item("ownerPassword"), "guess");
        QVERIFY(window.page.click(window.item("ownerUnlock")));
        QTRY_VERIFY(window.shows("alertMessage"));
        QCOMPARE(window.text("alertMessage"),
                 "Please ask a member of the casting team for help. Your change has not been confirmed.");
        QCOMPARE(*window.store.error(),
                 "Device authentication was not completed. The public display is still locked.");
        QVERIFY(!window.shows("ownerPassword"));
        QVERIFY(window.shows("staffUnlock"));
        QVERIFY(StoreHarness::saved()->publicDisplay);

        // The owner's password, confirmed with Return in the field.
        QVERIFY(window.page.click(window.item("alertOk")));
        QTRY_VERIFY(!window.shows("alertMessage"));
        QVERIFY(window.page.click(window.item("staffUnlock")));
        QTRY_VERIFY(window.shows("ownerPassword"));
        QCOMPARE(FOUND(window.item("ownerPassword"))->property("text").toString(), QString());
        window.type(window.item("ownerPassword"), "ownersecret");
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(window.shows("statusStrip"));
        QCOMPARE(window.store.screen(), Screen::roster);
        QCOMPARE(window.text("pageTitle"), "Session room");
        QVERIFY(!window.store.error());
        QVERIFY(!StoreHarness::saved()->publicDisplay);
        QVERIFY(window.shows("signOut"));
    }

    // Each menu lists its commands in order once it opens, and only once however often it opens.
    void menus_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("File") << "fileMenu"
                              << QStringList{"Open session room", "Record a take", "Sync saved work", "",
                                             "Quit"};
        QTest::newRow("Help") << "helpMenu" << QStringList{"Check for Updates…"};
    }

    void menus() {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        Window window;
        QObject *opened = window.page.window()->findChild<QObject *>(menu);
        QVERIFY(opened);
        for (int time = 0; time < 2; ++time) {
            QVERIFY(QMetaObject::invokeMethod(opened, "open"));
            QTRY_VERIFY(opened->property("opened").toBool());
            QStringList shown;
            for (int i = 0; i < opened->property("count").toInt(); ++i) {
                QQuickItem *entry = nullptr;
                QVERIFY(QMetaObject::invokeMethod(opened, "itemAt", Q_RETURN_ARG(QQuickItem *, entry),
                                                  Q_ARG(int, i)));
                shown.append(entry->property("text").toString());
            }
            QCOMPARE(shown, entries);
            QVERIFY(QMetaObject::invokeMethod(opened, "close"));
            QTRY_VERIFY(!opened->property("visible").toBool());
        }
        QVERIFY(window.page.settle());
    }

    void menuCommands() {
        Window window;
        auto enabled = [&](const char *name) { return window.action(name)->property("enabled").toBool(); };
        QVERIFY(enabled("checkForUpdates"));
        QVERIFY(!enabled("openSessionRoom") && !enabled("recordTake") && !enabled("syncSavedWork"));
        QTest::keyClick(window.page.window(), Qt::Key_1, Qt::ControlModifier);
        window.page.settle();
        QCOMPARE(window.store.screen(), Screen::today);

        window.openRehearsal();
        QVERIFY(enabled("openSessionRoom") && enabled("syncSavedWork"));
        QVERIFY(!enabled("recordTake")); // nobody selected
        QTest::keyClick(window.page.window(), Qt::Key_1, Qt::ControlModifier);
        window.page.settle();
        QCOMPARE(window.store.screen(), Screen::roster);

        window.store.setSelectedPersonId(window.store.people().first().id);
        window.page.settle();
        QVERIFY(enabled("recordTake"));
        QTest::keyClick(window.page.window(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        window.page.settle();
        QCOMPARE(window.store.screen(), Screen::record);

        window.store.setIsRecording(true);
        window.page.settle();
        QVERIFY(!enabled("checkForUpdates") && !enabled("openSessionRoom") && !enabled("recordTake"));
        QVERIFY(enabled("syncSavedWork"));
        QTest::keyClick(window.page.window(), Qt::Key_1, Qt::ControlModifier);
        window.page.settle();
        QCOMPARE(window.store.screen(), Screen::record);

        // Ctrl+Q quits on every desktop, whatever its platform theme binds to the standard quit key.
        window.store.setIsRecording(false);
        QSignalSpy terminating(&window.app, &DudidirApp::terminating);
        QTest::keyClick(window.page.window(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(terminating.size(), 1);
    }

    void updatesSheet() {
        FakeDudidirService feed;
        const QString target =
            NativeUpdateClient::installedPlatform() + '-' + NativeUpdateClient::installedArchitecture();
        feed.on(
            "GET", "/dudidir/native/production/" + target + "/latest.json",
            FakeDudidirService::json(
                200, QJsonObject{{"schema", 1},
                                 {"product", "orv-casting-native"},
                                 {"channel", "production"},
                                 {"platform", NativeUpdateClient::installedPlatform()},
                                 {"architecture", NativeUpdateClient::installedArchitecture()},
                                 {"version", "1.4.0"},
                                 {"build", 120},
                                 {"url", "https://downloads.orvanel.example/dudidir/native/production/" +
                                             target + "/ORV-Voridez-1.4.0-build120-" + target + ".tar.gz"},
                                 {"sha256", QString(64, 'a')},
                                 {"size", 48'000'000},
                                 {"notes", "Faster check-in at the desk.\nTakes open a little sooner."}}));
        UpdatesCheck::useTransport(LoopbackTransport::maker(feed));

        Window window;
        QVERIFY(window.action("checkForUpdates")->property("enabled").toBool());
        QMetaObject::invokeMethod(window.action("checkForUpdates"), "trigger");
        QTRY_VERIFY(window.shows("installedLine"));
        // What is true of this build on this machine: the project's version and the build's number.
        QCOMPARE(window.text("installedLine"),
                 QStringLiteral("Installed " VORIDEZ_PROJECT_VERSION " · build %1 · Linux %2 · ORV")
                     .arg(QString::number(qlonglong(std::stoll(VORIDEZ_BUILD_NUMBER))),
                          NativeUpdateClient::installedArchitecture()));
        QTRY_COMPARE_WITH_TIMEOUT(window.text("status"), "Version 1.4.0 · build 120 is available.", 20000);
        QVERIFY(window.shows("downloadUpdate"));
        QVERIFY(window.shows("notes"));
        window.page.shot("Updates");

        QVERIFY(window.page.click(window.item("done")));
        QTRY_VERIFY(!window.store.showUpdates());
        QTRY_VERIFY(!window.shows("installedLine"));

        // Every presentation starts fresh and checks again; Escape closes the sheet.
        window.store.setShowUpdates(true);
        QTRY_COMPARE_WITH_TIMEOUT(window.text("status"), "Version 1.4.0 · build 120 is available.", 20000);
        QCOMPARE(feed.requests().size(), 2);
        QTest::keyClick(window.page.window(), Qt::Key_Escape);
        QTRY_VERIFY(!window.store.showUpdates());
        UpdatesCheck::useTransport({});
    }
};

QTEST_MAIN(TstAppWindow)
#include "tst_app_window.moc"
