#include "DesktopPalette.h"
#include "FakeDudidirService.h"
#include "FocusShown.h"
#include "LoopbackTransport.h"
#include "QmlPage.h"
#include "RehearsalWindow.h"
#include "ScreenReader.h"
#include "TestSteps.h"
#include "platform/MovieFilePanel.h"
#include "platform/OwnerPasswordPrompt.h"
#include "shell/UpdatesCheck.h"
#include "store/Screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

namespace {

// The focused controls whose pictures are kept for a person to look at, each the first of its kind met.
struct Kind {
    const char *what;
    bool (*is)(const QQuickItem *);
};

const Kind kinds[] = {
    {"a switch that is on",
     [](const QQuickItem *item) {
         return item->inherits("QQuickSwitch") && item->property("checked").toBool();
     }},
    {"a check box", [](const QQuickItem *item) { return item->inherits("QQuickCheckBox"); }},
    {"a primary button",
     [](const QQuickItem *item) {
         return item->inherits("QQuickButton") && item->property("role").toString() == "primary";
     }},
    {"a text link",
     [](const QQuickItem *item) {
         return QString::fromLatin1(item->metaObject()->className()).startsWith("TextLink");
     }},
    {"a person row", [](const QQuickItem *item) { return item->objectName().startsWith("openTalent-"); }},
    {"a star", [](const QQuickItem *item) { return item->objectName().startsWith("star-"); }},
};

// The whole window on the row's desktop palette, its Tab stops walked scene by scene.
struct Window : RehearsalWindow {
    using RehearsalWindow::RehearsalWindow;

    // The desktop palette's name, in the pictures' names.
    QString desktop;
    QStringList shortfalls;
    QList<QPointer<QQuickItem>> measured;
    QStringList pictured;

    // Walks every stop of what the window shows now, as `where`, and keeps the picture of each kind of
    // control the first time it has the focus.
    void walk(const QString &where) {
        page.settle();
        const QList<FocusShown::Stop> stops =
            FocusShown::walk(page.window(), measured, [this](QQuickItem *item) {
                for (const Kind &kind : kinds) {
                    if (!pictured.contains(kind.what) && kind.is(item)) {
                        pictured.append(kind.what);
                        page.shot(QStringLiteral("Focus %1 - %2").arg(desktop, kind.what));
                    }
                }
            });
        if (!page.window()->activeFocusItem())
            shortfalls.append(where + QStringLiteral(": Tab reaches nothing"));
        shortfalls += FocusShown::shortfalls(where, stops);
    }

    // The scroll bars shown at full length, whose views have nothing to scroll, each told by its view.
    QStringList fullLengthScrollBars() const {
        QStringList found;
        QList<QQuickItem *> all{page.window()->contentItem()};
        for (qsizetype at = 0; at < all.size(); ++at) {
            QQuickItem *item = all[at];
            if (!item->isVisible())
                continue;
            const auto *bar = item->inherits("QQuickScrollBar") ? item : nullptr;
            const auto *handle = bar ? bar->property("contentItem").value<QQuickItem *>() : nullptr;
            if (handle && handle->isVisible() && handle->opacity() > 0 && bar->property("size").toReal() >= 1)
                found.append(bar->parentItem()->objectName().isEmpty()
                                 ? QString::fromLatin1(bar->parentItem()->metaObject()->className())
                                 : bar->parentItem()->objectName());
            all += item->childItems();
        }
        return found;
    }

    // Says each scroll bar still shown at full length once a bar that showed for the page before has faded.
    void scrollBarsOnlyWhereSomethingScrolls(const QString &where) {
        static_cast<void>(QTest::qWaitFor([this] { return fullLengthScrollBars().isEmpty(); }, 2000));
        for (const QString &view : fullLengthScrollBars())
            shortfalls.append(where + QStringLiteral(": a scroll bar of full length in ") + view);
    }

    QString report() const {
        return QStringLiteral("%1 found:\n  %2").arg(shortfalls.size()).arg(shortfalls.join("\n  "));
    }
};

} // namespace

// Every stop the keyboard reaches, on every page, sheet and dialog of the rehearsal workspace, on the light
// desktop and on GNOME's and KDE's dark ones, shows a ring when Tab brings it there: what focusing it changes
// includes a ring of pixels that stand 3:1 apart from what they showed unfocused.
class TstAppFocusSeen : public QObject {
    Q_OBJECT

    FakeDudidirService m_feed;

    // The desktop of the row's palette, for the window made next; its name.
    static QString useDesktop() {
        QFETCH_GLOBAL(int, desktop);
        return QString::fromLatin1(DesktopPalette::use(desktop).name);
    }

private slots:
    void initTestCase() {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        UpdatesCheck::useTransport(LoopbackTransport::maker(m_feed));
        // Stops without an objectName are told by what a screen reader reads for them.
        ScreenReader::activate();
    }

    void cleanupTestCase() { UpdatesCheck::useTransport({}); }

    void initTestCase_data() { DesktopPalette::addRows(); }

    void pages() {
        const QString desktop = useDesktop();
        Window window;
        window.desktop = desktop;
        window.openRehearsal();
        for (const Screen::Page screen : Screen::allCases()) {
            window.store.setScreen(screen);
            window.walk(Screen::title(screen));
            window.scrollBarsOnlyWhereSomethingScrolls(Screen::title(screen));
        }
        QVERIFY2(window.shortfalls.isEmpty(), qPrintable(window.report()));
        for (const Kind &kind : kinds) {
            if (QByteArray(kind.what) != "a check box")
                QVERIFY2(window.pictured.contains(kind.what), kind.what);
        }
    }

    void sheetsAndDialogs() {
        const QString desktop = useDesktop();
        Window window;
        window.desktop = desktop;
        window.openRehearsal();

        window.store.setShowUpdates(true);
        QTRY_VERIFY(window.find("checkAgain") && window.find("checkAgain")->isEnabled());
        window.walk("The updates sheet");
        window.escape();

        window.store.setScreen(Screen::roster);
        window.page.settle();
        QVERIFY(window.page.click(window.find("scanCode")));
        window.walk("The scan sheet");
        FOUND(window.find("codeField"))->forceActiveFocus();
        window.type("nonsense");
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(window.find("scanMessage"));
        window.walk("The scan sheet with its result");
        window.escape();
        QVERIFY(window.page.click(window.find("remindTalent")));
        window.walk("The reminder sheet");
        window.escape();
        QVERIFY(window.page.click(window.find("showCode-*")));
        window.walk("The check-in code sheet");
        window.escape();

        window.store.setScreen(Screen::wrap);
        window.page.settle();
        QVERIFY(window.page.click(window.find("exportReport")));
        QTRY_VERIFY(window.find("fileEntries"));
        window.walk("The report's save dialog");
        window.escape();

        const QString interrupted = window.showInterruptedDelivery();
        QVERIFY(window.page.click(window.find("resolve-" + interrupted)));
        // The sheet asks the service first; here it answers with an alert, which is walked on its own below.
        QTRY_VERIFY(window.find("sendSeparate") && window.find("sendSeparate")->isEnabled());
        if (window.store.error()) {
            // The alert comes over the sheet and has the keyboard, so that Return answers it.
            QTRY_VERIFY(window.find("alertOk") && window.find("alertOk")->hasActiveFocus());
            QTest::keyClick(window.page.window(), Qt::Key_Return);
            QTRY_VERIFY(!window.store.error());
        }
        window.walk("The resolve sheet");
        window.escape();

        window.store.setError(QStringLiteral("Something went wrong."));
        QTRY_VERIFY(window.find("alertOk"));
        window.walk("The alert");
        QTest::keyClick(window.page.window(), Qt::Key_Escape);
        QTRY_VERIFY(!window.store.error());
        QVERIFY2(window.shortfalls.isEmpty(), qPrintable(window.report()));
    }

    // A page taller than the window: every stop Tab reaches is scrolled into sight in each view around it, so
    // that the ring is seen where the keyboard goes.
    void theKeyboardsPlaceIsScrolledIntoSight() {
        useDesktop();
        Window window;
        window.openRehearsal();
        window.page.window()->resize(1100, 520);
        QStringList outOfSight;
        for (const Screen::Page screen : {Screen::today, Screen::roster, Screen::talent}) {
            window.store.setScreen(screen);
            QVERIFY(window.page.settle());
            QList<QQuickItem *> seen;
            for (int step = 0; step < 150; ++step) {
                QTest::keyClick(window.page.window(), Qt::Key_Tab);
                QQuickItem *focused = window.page.window()->activeFocusItem();
                if (!focused || seen.contains(focused))
                    break;
                seen.append(focused);
                const QRectF shown =
                    focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
                for (QQuickItem *view = focused->parentItem(); view; view = view->parentItem()) {
                    if (!view->inherits("QQuickFlickable") || !view->property("interactive").toBool())
                        continue;
                    const QRectF sight = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
                    // A stop as tall as the view needs only part of it in sight.
                    const bool inSight =
                        shown.height() <= sight.height() ? sight.contains(shown) : sight.intersects(shown);
                    if (!inSight)
                        outOfSight.append(QStringLiteral("%1: %2 at %3,%4 outside %5,%6 %7×%8")
                                              .arg(Screen::title(screen), FocusShown::nameOf(focused))
                                              .arg(shown.x())
                                              .arg(shown.y())
                                              .arg(sight.x())
                                              .arg(sight.y())
                                              .arg(sight.width())
                                              .arg(sight.height()));
                }
            }
            QVERIFY2(seen.size() > 5,
                     qPrintable(Screen::title(screen) + QStringLiteral(": Tab reaches little")));
        }
        QVERIFY2(outOfSight.isEmpty(), qPrintable(outOfSight.join("\n")));
    }

    void signIn() {
        const QString desktop = useDesktop();
        Window window;
        window.desktop = desktop;
        window.walk("The sign-in screen");
        QVERIFY(window.page.click(window.find("emailButton")));
        window.walk("The e-mail sign-in");
        QCoro::Task<std::optional<QString>> asking =
            window.store.ownerPrompt()->ask(QStringLiteral("Return to the private Voridez workspace"));
        QTRY_VERIFY(window.find("ownerPassword"));
        window.walk("The owner's password dialog");
        QTest::keyClick(window.page.window(), Qt::Key_Escape);
        QTRY_VERIFY(!window.find("ownerPassword"));
        QVERIFY2(window.shortfalls.isEmpty(), qPrintable(window.report()));
    }
};

QTEST_MAIN(TstAppFocusSeen)
#include "tst_app_focus_seen.moc"
