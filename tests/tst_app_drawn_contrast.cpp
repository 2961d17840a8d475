#include "Contrast.h"
#include "DesktopPalette.h"
#include "DrawnContrast.h"
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"
#include "QmlPage.h"
#include "RehearsalWindow.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "WorkspaceFixture.h"
#include "platform/MovieFilePanel.h"
#include "platform/OwnerPasswordPrompt.h"
#include "shell/DudidirApp.h"
#include "shell/UpdatesCheck.h"
#include "store/Screen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <cmath>

namespace {

// The whole window offscreen on the desktop palette set, with what it draws measured scene by scene.
struct Window : RehearsalWindow {
    using RehearsalWindow::RehearsalWindow;

    QStringList shortfalls;

    // Measures what the window shows now, as `what`, and saves its picture for a person to look at.
    void measure(const QString &what) {
        page.shot(QStringLiteral("Drawn %1 - %2").arg(QString::fromLatin1(QTest::currentDataTag()), what));
        const QStringList found = DrawnContrast::shortfalls(page.window());
        for (const QString &shortfall : found)
            shortfalls.append(what + QStringLiteral(": ") + shortfall);
    }

    // The keyboard moves on once, so that a control shows its ring, and what is shown is measured.
    void measureWithRing(const QString &what) {
        QTest::keyClick(page.window(), Qt::Key_Tab);
        measure(what);
    }

    // Every shortfall measured, to fail the test with.
    QString report() const {
        return QStringLiteral("%1 too faint:\n  %2").arg(shortfalls.size()).arg(shortfalls.join("\n  "));
    }
};

// The drawn background of the frame `item` lies in: its outline and its fill.
QQuickItem *frameAround(QQuickItem *item) {
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickFrame"))
            return item->property("background").value<QQuickItem *>();
    }
    return nullptr;
}

// How far a panel's outline stands apart from the ground around it at least, on every desktop: plainly more
// than a field's fill does from a sheet (1.15:1 to 1.32:1 on the desktops here), though short of the 3:1 of a
// mark that tells a control's state.
constexpr double outlineApart = 1.5;

} // namespace

// Every page, sheet and dialog of the rehearsal workspace, the window's own file dialog among them, drawn on
// the light desktop and on GNOME's and KDE's dark ones, and measured from its pixels: each shown text against
// the ground it stands on, the style's marks of a control's state against what lies beside them.
class TstAppDrawnContrast : public QObject {
    Q_OBJECT

    FakeDudidirService m_feed;

private slots:
    void initTestCase() {
        // The window's own file dialogs are measured; a desktop session's platform theme would show its own.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        UpdatesCheck::useTransport(LoopbackTransport::maker(m_feed));
    }

    void cleanupTestCase() { UpdatesCheck::useTransport({}); }

    void pages_data() {
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("screen");
        for (qsizetype at = 0; at < DesktopPalette::all().size(); ++at) {
            for (const Screen::Page screen : Screen::allCases())
                QTest::addRow("%s: %s", DesktopPalette::all()[at].name, qPrintable(Screen::title(screen)))
                    << int(at) << int(screen);
        }
    }

    void pages() {
        DesktopPalette::useRow();
        QFETCH(int, screen);
        Window window;
        window.openRehearsal();
        window.store.setScreen(Screen::Page(screen));
        window.measureWithRing(Screen::title(Screen::Page(screen)));
        QVERIFY2(window.shortfalls.isEmpty(), qPrintable(window.report()));
    }

    void sheetsAndDialogs_data() { DesktopPalette::addRows(); }

    void sheetsAndDialogs() {
        DesktopPalette::useRow();
        Window window;
        window.openRehearsal();

        window.store.setShowUpdates(true);
        QTRY_VERIFY(window.find("checkAgain") && window.find("checkAgain")->isEnabled());
        window.measureWithRing("The updates sheet");
        window.escape();

        window.store.setScreen(Screen::roster);
        window.page.settle();
        QVERIFY(window.page.click(window.find("scanCode")));
        window.measure("The scan sheet");
        FOUND(window.find("codeField"))->forceActiveFocus();
        window.type("nonsense");
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(window.find("scanMessage"));
        window.measure("The scan sheet with its result");
        window.escape();
        QVERIFY(window.page.click(window.find("remindTalent")));
        window.measureWithRing("The reminder sheet");
        // A talent left out: an empty check box.
        QVERIFY(window.page.click(window.find("remind-*")));
        window.measure("The reminder sheet with a talent left out");
        window.escape();
        QVERIFY(window.page.click(window.find("showCode-*")));
        window.measureWithRing("The check-in code sheet");
        window.escape();
        QTest::mouseMove(window.page.window(), QPoint(-1, -1));

        window.store.setScreen(Screen::wrap);
        window.page.settle();
        QVERIFY(window.page.click(window.find("exportReport")));
        window.measure("The report's save dialog");
        window.escape();

        QCoro::Task<std::optional<QString>> choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.find("fileEntries"));
        window.measureWithRing("The recording's open dialog");
        // Its list of folders and files is a field, as every other list is: the fields' fill, not a hole in
        // the sheet.
        QQuickItem *entries = window.find("fileEntries");
        const QPoint below =
            entries->mapToScene(QPointF(entries->width() / 2, entries->height() - 3)).toPoint();
        const QImage drawn = window.page.window()->grabWindow();
        QCOMPARE(drawn.pixelColor(below), QGuiApplication::palette().color(QPalette::Base));
        // That fill is hardly apart from the sheet (white on light grey on the light desktop): the frame's
        // outline tells where the list ends. Its left edge stands apart from the sheet in the gap beside it,
        // between the places and the list.
        const QQuickItem *outline = FOUND(frameAround(entries));
        const QPointF left = outline->mapToScene(QPointF(0, outline->height() / 2));
        const QPoint edge(int(std::floor(left.x())), int(left.y()));
        const QColor line = drawn.pixelColor(edge);
        const QColor sheet = drawn.pixelColor(edge - QPoint(6, 0));
        QVERIFY2(Contrast::ratio(line, sheet) >= outlineApart,
                 qPrintable(QStringLiteral("The list's outline, %1, is %2:1 on the sheet's %3")
                                .arg(line.name())
                                .arg(Contrast::ratio(line, sheet), 0, 'f', 2)
                                .arg(sheet.name())));
        // A location that leads nowhere is said under the field.
        QTest::keySequence(window.page.window(), QKeySequence("Ctrl+L"));
        QTRY_VERIFY(window.find("location"));
        QTest::keySequence(window.page.window(), QKeySequence::SelectAll);
        window.type("/nowhere/at/all");
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(window.find("locationProblem"));
        window.measure("The open dialog with a location that leads nowhere");
        window.escape();
        window.escape();
        QTRY_VERIFY(!window.store.filePanel()->isOpen());

        const QString interrupted = window.showInterruptedDelivery();
        QVERIFY(window.page.click(window.find("resolve-" + interrupted)));
        window.measureWithRing("The resolve sheet");
        window.escape();

        window.store.setError(QStringLiteral("Something went wrong."));
        QTRY_VERIFY(window.find("alertOk"));
        window.measure("The alert");
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(!window.store.error());
        QVERIFY2(window.shortfalls.isEmpty(), qPrintable(window.report()));
    }

    void reminderResult_data() { DesktopPalette::addRows(); }

    // After "Send", the sheet shows its result with the choices it was sent with, held.
    void reminderResult() {
        DesktopPalette::useRow();
        const WorkspaceFixture::FixedClock clock;
        Window window(true);
        window.harness.service.on("POST", "/api/session-sheets/checkin-reminders",
                                  FakeDudidirService::dropped());
        window.store.setScreen(Screen::roster);
        window.page.settle();
        QVERIFY(window.page.click(window.find("remindTalent")));
        window.page.settle();
        QVERIFY(window.page.click(window.find("sendReminders")));
        QTRY_VERIFY(window.find("reminderMessage"));
        window.measure("The reminder sheet with its result");
        QVERIFY2(window.shortfalls.isEmpty(), qPrintable(window.report()));
    }

    void signInAndPublicDisplays_data() { DesktopPalette::addRows(); }

    void signInAndPublicDisplays() {
        DesktopPalette::useRow();
        Window window;
        window.measureWithRing("The sign-in screen");
        QVERIFY(window.page.click(window.find("emailButton")));
        window.measure("The e-mail sign-in");
        for (const QString mode : {"lobby", "kiosk"}) {
            Workspace workspace = Workspace::rehearsalDay();
            workspace.publicDisplay =
                PublicDisplay{mode, workspace.days.first().productionId, workspace.days.first().date};
            window.store.setWorkspace(workspace);
            window.measure("The locked " + mode);
        }
        QCoro::Task<std::optional<QString>> asking =
            window.store.ownerPrompt()->ask(QStringLiteral("Return to the private Voridez workspace"));
        QTRY_VERIFY(window.find("ownerPassword"));
        window.measure("The owner's password dialog");
        QTest::keyClick(window.page.window(), Qt::Key_Escape);
        QTRY_VERIFY(!window.find("ownerPassword"));
        QVERIFY2(window.shortfalls.isEmpty(), qPrintable(window.report()));
    }
};

QTEST_MAIN(TstAppDrawnContrast)
#include "tst_app_drawn_contrast.moc"
