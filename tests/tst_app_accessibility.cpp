#include "CheckInCode.h"
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"
#include "QmlPage.h"
#include "RehearsalWindow.h"
#include "ScreenReader.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "WorkspaceFixture.h"
#include "platform/MovieFilePanel.h"
#include "platform/OwnerPasswordPrompt.h"
#include "shell/DudidirApp.h"
#include "shell/UpdatesCheck.h"
#include "store/Screen.h"

#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

namespace {

// The shown texts below `root`, as they stand and as a screen reader reads them, that name another system's
// computer or keyring: on Linux they would tell a plain untruth.
QStringList foreignTexts(QQuickItem *root) {
    static const QRegularExpression words(QStringLiteral("\\bMac\\b|macOS|Keychain"));
    QStringList found;
    QList<QQuickItem *> all{root};
    for (qsizetype at = 0; at < all.size(); ++at) {
        QQuickItem *item = all[at];
        if (!item->isVisible())
            continue;
        for (const QString &text : {item->property("text").toString(), ScreenReader::name(item)}) {
            if (words.match(text).hasMatch() && !found.contains(text))
                found.append(text);
        }
        all += item->childItems();
    }
    return found;
}

// The whole window of the rehearsal workspace, offscreen, as a screen reader meets it.
struct Window : RehearsalWindow {
    using RehearsalWindow::RehearsalWindow;

    // Fails the test for every control the screen reader cannot name, every shown text it cannot read, and
    // each of `actions` that Tab does not reach.
    void check(const QString &what, const QStringList &actions) {
        QVERIFY(page.settle());
        const QStringList unnamed = ScreenReader::unnamed(page.window()->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(what + QStringLiteral(" has controls without a name:\n  ") +
                                               unnamed.join("\n  ")));
        const QStringList unheard = ScreenReader::unheardTexts(page.window());
        QVERIFY2(unheard.isEmpty(),
                 qPrintable(what + QStringLiteral(" shows texts no accessible node holds:\n  ") +
                            unheard.join("\n  ")));
        const QStringList foreign = foreignTexts(page.window()->contentItem());
        QVERIFY2(foreign.isEmpty(),
                 qPrintable(what + QStringLiteral(" names another system:\n  ") + foreign.join("\n  ")));
        // Tab goes on from where the keyboard is: inside an open dialog it stays in the dialog.
        QQuickItem *focused = page.window()->activeFocusItem();
        const QList<QQuickItem *> chain =
            ScreenReader::tabChain(focused ? focused : page.window()->contentItem());
        for (const QString &action : actions) {
            QQuickItem *item = find(action);
            QVERIFY2(item, qPrintable(what + QStringLiteral(": no ") + action));
            // An action the page holds back (syncing in a rehearsal) is skipped as every disabled control is;
            // it must still take Tab once it is allowed.
            if (!item->isEnabled()) {
                QVERIFY2(item->property("focusPolicy").toInt() & Qt::TabFocus,
                         qPrintable(what + QStringLiteral(": Tab would never reach ") + action));
                continue;
            }
            QVERIFY2(chain.contains(item),
                     qPrintable(what + QStringLiteral(": Tab never reaches ") + action +
                                QStringLiteral(" (") + ScreenReader::name(item) + QStringLiteral(")")));
        }
    }
};

} // namespace

// Every page, sheet and dialog of the rehearsal workspace as a screen reader and the keyboard meet them: each
// control has a name that says what it is for, every text shown is read, and Tab reaches the main action of
// each.
class TstAppAccessibility : public QObject {
    Q_OBJECT

    FakeDudidirService m_feed;

private slots:
    void initTestCase() {
        // The window's own file dialogs are what this test reads; a desktop session's platform theme (GTK's,
        // the portal's) would show its own instead.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        ScreenReader::activate();
        // The updates sheet asks the fake feed, which has nothing for this platform.
        UpdatesCheck::useTransport(LoopbackTransport::maker(m_feed));
    }

    void cleanupTestCase() { UpdatesCheck::useTransport({}); }

    void pages_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("Today") << int(Screen::today) << QStringList{"openRoom", "prepareSession"};
        QTest::newRow("Productions") << int(Screen::productions) << QStringList{"openProduction-*"};
        QTest::newRow("Sessions") << int(Screen::sessions) << QStringList{"prepareChosen"};
        QTest::newRow("Session room") << int(Screen::roster) << QStringList{"search", "scanCode"};
        QTest::newRow("Talent") << int(Screen::talent) << QStringList{"recordTake"};
        QTest::newRow("Record") << int(Screen::record) << QStringList{"primary"};
        QTest::newRow("Recordings") << int(Screen::recordings) << QStringList{};
        QTest::newRow("Compare") << int(Screen::compare) << QStringList{};
        QTest::newRow("Selects") << int(Screen::selects) << QStringList{};
        QTest::newRow("Wrap") << int(Screen::wrap) << QStringList{"exportReport"};
        QTest::newRow("Reports") << int(Screen::reports) << QStringList{"exportReport"};
        QTest::newRow("Sync & storage") << int(Screen::uploads) << QStringList{"syncNow"};
        QTest::newRow("My profile") << int(Screen::profile) << QStringList{"saveProfile"};
        QTest::newRow("Script reader") << int(Screen::script) << QStringList{};
        QTest::newRow("Lobby board") << int(Screen::lobby) << QStringList{"startLobby"};
        QTest::newRow("Check-in sheet") << int(Screen::sheet) << QStringList{"search"};
        QTest::newRow("Self check-in") << int(Screen::kiosk) << QStringList{"startKiosk"};
    }

    void pages() {
        QFETCH(int, screen);
        QFETCH(QStringList, actions);
        Window window;
        window.openRehearsal();
        window.store.setScreen(Screen::Page(screen));
        CHECKED(window.check(QTest::currentDataTag(), actions));
        window.page.shot(QStringLiteral("Accessible-") + QTest::currentDataTag());
    }

    // The sheets and dialogs over the workspace, each as it opens.
    void sheetsAndDialogs() {
        Window window;
        window.openRehearsal();
        const auto escape = [&window] {
            QTest::keyClick(window.page.window(), Qt::Key_Escape);
            QVERIFY(window.page.settle());
        };

        ScreenReader::Events events;
        window.store.setShowUpdates(true);
        QTRY_VERIFY(window.find("checkAgain") && window.find("checkAgain")->isEnabled());
        CHECKED(window.check("The updates sheet", {"checkAgain", "done"}));
        // The check's answer replaces "Checking…" in place, and is heard as it comes.
        const QString answer = window.page.text("status");
        QVERIFY(!answer.isEmpty());
        QTRY_VERIFY2(events.announced().contains(answer), qPrintable(events.announced().join(" | ")));
        CHECKED(escape());

        window.store.setScreen(Screen::roster);
        QVERIFY(window.page.settle());
        QVERIFY(window.page.click(window.find("scanCode")));
        CHECKED(window.check("The scan sheet", {"codeField"}));
        // A code's result is heard as it comes.
        FOUND(window.find("codeField"))->forceActiveFocus();
        for (const char key : QByteArrayLiteral("nonsense"))
            QTest::keyClick(window.page.window(), key);
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(window.find("scanMessage"));
        CHECKED(window.check("The scan sheet with its result", {"codeField"}));
        const QString first = window.page.text("scanMessage");
        QTRY_VERIFY2(events.announced().contains(first), qPrintable(events.announced().join(" | ")));
        // A second code's result replaces the first in place, and is heard as the first was: the code of
        // someone who has already arrived.
        const RecordList<Person> people = window.store.people();
        const auto arrived = std::find_if(people.cbegin(), people.cend(), [](const Person &person) {
            return person.isOnRoster() && person.arrival() != Arrival::scheduled;
        });
        QVERIFY(arrived != people.cend());
        QTest::keyClick(window.page.window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar key : CheckInCode::desk(window.store.productionId(), arrived->id))
            QTest::keyClick(window.page.window(), key.toLatin1());
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_COMPARE(window.page.text("scanMessage"),
                     QStringLiteral("This audition has already checked in or moved on."));
        QTRY_VERIFY2(events.announced().contains(window.page.text("scanMessage")),
                     qPrintable(events.announced().join(" | ")));
        CHECKED(escape());
        QVERIFY(window.page.click(window.find("remindTalent")));
        CHECKED(window.check("The reminder sheet", {}));
        CHECKED(escape());
        QVERIFY(window.page.click(window.find("showCode-*")));
        CHECKED(window.check("The check-in code sheet", {}));
        CHECKED(escape());
        // The pointer leaves the row's button, whose tooltip would otherwise open once its page is gone.
        QTest::mouseMove(window.page.window(), QPoint(-1, -1));

        window.store.setScreen(Screen::wrap);
        QVERIFY(window.page.settle());
        QVERIFY(window.page.click(window.find("exportReport")));
        CHECKED(window.check("The report's save dialog", {"fileName", "fileDialogAccept"}));
        CHECKED(escape());

        QCoro::Task<std::optional<QString>> choosing = window.store.filePanel()->chooseMovie();
        QTRY_VERIFY(window.find("fileEntries"));
        CHECKED(window.check("The recording's open dialog", {"fileEntries"}));
        CHECKED(escape());
        QTRY_VERIFY(!window.store.filePanel()->isOpen());

        // An evaluation whose sending was cut off, resolved from the sync page.
        const QString interrupted = window.showInterruptedDelivery();
        QVERIFY(window.page.click(window.find("resolve-" + interrupted)));
        CHECKED(window.check("The resolve sheet", {}));
        CHECKED(escape());

        window.store.setError(QStringLiteral("Something went wrong."));
        QTRY_VERIFY(window.find("alertOk"));
        CHECKED(window.check("The alert", {"alertOk"}));
        QTest::keyClick(window.page.window(), Qt::Key_Return);
        QTRY_VERIFY(!window.store.error());
    }

    // The reminder sheet after "Send" whose reply never came: the result is read in the sheet, with every
    // other text, and heard once as it appears.
    void reminderResult() {
        const WorkspaceFixture::FixedClock clock;
        Window window(true);
        window.harness.service.on("POST", "/api/session-sheets/checkin-reminders",
                                  FakeDudidirService::dropped());
        window.store.setScreen(Screen::roster);
        QVERIFY(window.page.settle());
        QVERIFY(window.page.click(window.find("remindTalent")));
        QVERIFY(window.page.settle());
        ScreenReader::Events events;
        QVERIFY(window.page.click(window.find("sendReminders")));
        QTRY_VERIFY(window.find("reminderMessage"));
        const QString result =
            QStringLiteral("The connection closed before ORV replied. Try again. Delivery may be "
                           "incomplete; check with ORV before sending again.");
        QCOMPARE(window.page.text(window.find("reminderMessage")), result);
        CHECKED(window.check("The reminder sheet with its result", {"closeReminders"}));
        QTRY_COMPARE(events.announced(), QStringList{result});
        window.page.shot("Accessible-Reminder result");
    }

    // A screen reader presses links and buttons with the accessible Press action, as a click or Space does,
    // and flips switches and check boxes with Toggle: every such control shown offers its action, and the
    // action does what the control says.
    void pressActions_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("opens");
        QTest::newRow("a link on the sign-in screen") << -1 << "rehearsalLink" << int(Screen::today);
        QTest::newRow("a link on a page") << int(Screen::today) << "viewRoster" << int(Screen::roster);
        QTest::newRow("a sidebar row") << int(Screen::today) << "page:Sessions" << int(Screen::sessions);
        QTest::newRow("a person's row") << int(Screen::roster) << "openTalent-*" << int(Screen::talent);
        QTest::newRow("a button") << int(Screen::today) << "openRoom" << int(Screen::roster);
    }

    void pressActions() {
        QFETCH(int, screen);
        QFETCH(QString, control);
        QFETCH(int, opens);
        Window window;
        if (screen >= 0) {
            window.openRehearsal();
            window.store.setScreen(Screen::Page(screen));
        }
        QVERIFY(window.page.settle());
        const QStringList missing = ScreenReader::withoutActions(window.page.window()->contentItem());
        QVERIFY2(missing.isEmpty(), qPrintable("Controls without their action:\n  " + missing.join("\n  ")));
        QVERIFY(ScreenReader::press(FOUND(window.find(control))));
        QTRY_COMPARE(window.store.screen(), Screen::Page(opens));
        QVERIFY(window.store.hasWorkspace());
    }

    // A screen reader's Toggle flips a switch as a click does, with what the flip sets off: "Pause sync"
    // pauses the store's sync, and Press flips it back.
    void toggleActions() {
        Window window;
        window.openRehearsal();
        window.store.setScreen(Screen::uploads);
        QVERIFY(window.page.settle());
        QQuickItem *pause = FOUND(window.find("pauseSync"));
        QVERIFY(!window.store.pauseSync());
        QVERIFY(ScreenReader::act(pause, QAccessibleActionInterface::toggleAction()));
        QVERIFY(window.page.settle());
        QVERIFY(window.store.pauseSync());
        QVERIFY(pause->property("checked").toBool());
        QVERIFY(ScreenReader::press(pause));
        QVERIFY(window.page.settle());
        QVERIFY(!window.store.pauseSync());
    }

    // The faces of the window without the workspace frame: sign-in, and the locked public displays.
    void signInAndPublicDisplays() {
        Window window;
        CHECKED(window.check("The sign-in screen", {"googleButton", "emailButton", "rehearsalLink"}));
        QVERIFY(window.page.click(window.find("emailButton")));
        CHECKED(window.check("The e-mail sign-in", {"emailField", "passwordField"}));

        for (const QString mode : {"lobby", "kiosk"}) {
            Workspace workspace = Workspace::rehearsalDay();
            workspace.publicDisplay =
                PublicDisplay{mode, workspace.days.first().productionId, workspace.days.first().date};
            window.store.setWorkspace(workspace);
            CHECKED(window.check("The locked " + mode, mode == "kiosk"
                                                           ? QStringList{"staffUnlock", "nameSearch"}
                                                           : QStringList{"staffUnlock"}));
        }
        QCoro::Task<std::optional<QString>> asking =
            window.store.ownerPrompt()->ask(QStringLiteral("Return to the private Voridez workspace"));
        QTRY_VERIFY(window.find("ownerPassword"));
        CHECKED(window.check("The owner's password dialog", {"ownerPassword"}));
        QTest::keyClick(window.page.window(), Qt::Key_Escape);
        QTRY_VERIFY(!window.find("ownerPassword"));
    }
};

QTEST_MAIN(TstAppAccessibility)
#include "tst_app_accessibility.moc"
