#include "DesktopPalette.h"
#include "FakeDudidirService.h"
#include "FocusShown.h"
#include "LoopbackTransport.h"
#include "MediaPipeline.h"
#include "QmlPage.h"
#include "RehearsalWindow.h"
#include "ScreenReader.h"
#include "StoreHarness.h"
#include "TestSteps.h"
#include "TestSupport.h"
#include "WorkspaceFixture.h"
#include "platform/Camera.h"
#include "platform/OwnerPasswordPrompt.h"
#include "shell/UpdatesCheck.h"
#include "store/Screen.h"
#include "views/RootViewLogic.h"

#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The whole window of the rehearsal workspace, offscreen, used with the keyboard alone.
struct Window : RehearsalWindow {
    using RehearsalWindow::RehearsalWindow;

    QQuickItem *focused() const { return page.window()->activeFocusItem(); }

    // Opens the wrap page's save dialog for the day's report and, by the keyboard, types `path` as its
    // location and presses Return there.
    void saveReportTo(const QString &path) {
        store.setScreen(Screen::wrap);
        QVERIFY(page.settle());
        QVERIFY(page.click(find("exportReport")));
        QTRY_VERIFY(find("fileName") && find("fileName")->hasActiveFocus());
        key(Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(find("location") && find("location")->hasActiveFocus());
        key(Qt::Key_A, Qt::ControlModifier);
        type(path);
        key(Qt::Key_Return);
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(page.window(), Qt::Key(key), modifiers);
        page.settle();
    }

    // Tabs forward until `item` or an item inside it has the keyboard; false when a round of the window's Tab
    // stops goes by without it.
    bool tabTo(QQuickItem *item) {
        for (int stops = 0; stops < 120; ++stops) {
            if (item && item->hasActiveFocus())
                return true;
            key(Qt::Key_Tab);
        }
        QStringList round;
        for (int stops = 0; stops < 40; ++stops) {
            round.append(focused() ? focused()->objectName() + "/" + focused()->metaObject()->className()
                                   : "-");
            key(Qt::Key_Tab);
        }
        qWarning("Tab never reached %s; it goes %s", item ? qPrintable(item->objectName()) : "nothing",
                 qPrintable(round.join(", ")));
        return false;
    }

    QObject *object(const QString &name) const { return page.window()->findChild<QObject *>(name); }
};

// The dialog around `item` as a screen reader meets it: the nearest accessible node of the dialog role.
QAccessibleInterface *dialogAround(QQuickItem *item) {
    for (; item; item = item->parentItem()) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        if (node && node->role() == QAccessible::Dialog)
            return node;
    }
    return nullptr;
}

// The sidebar's rows, as the list shows them.
QVariantList sidebarRows() {
    return RootViewLogic().sidebar();
}

int sidebarIndex(Screen::Page screen) {
    const QVariantList rows = sidebarRows();
    for (qsizetype at = 0; at < rows.size(); ++at) {
        if (rows[at].toMap().value("page").toInt() == int(screen))
            return int(at);
    }
    return -1;
}

} // namespace

// The window by keyboard alone, on the light desktop and GNOME's and KDE's dark ones: the sidebar reached by
// Tab and moved through with the arrows, Return on a button pressing that button and in a sheet's field its
// primary one, multi-line fields that let Tab go, menus opened on their first entry and sheets that start
// where the keyboard can act and are named for a screen reader.
class TstAppKeyboard : public QObject {
    Q_OBJECT

    FakeDudidirService m_feed;

private slots:
    void initTestCase() {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        ScreenReader::activate();
        MediaPipeline::initialize();
        UpdatesCheck::useTransport(LoopbackTransport::maker(m_feed));
    }

    void cleanupTestCase() { UpdatesCheck::useTransport({}); }

    void sidebarOpensEveryPage_data() { DesktopPalette::addRows(); }

    // From Today, Tab, the arrows and Return open every page of the sidebar, one from the other, and lead
    // back to Today; the list comes in on the page shown and rings the row the keyboard is on.
    void sidebarOpensEveryPage() {
        DesktopPalette::useRow();
        Window window;
        window.openRehearsal();
        QCOMPARE(window.store.screen(), Screen::today);
        QQuickItem *pages = FOUND(window.find("pages"));
        const QVariantList rows = sidebarRows();
        QVERIFY(rows.size() > 10);

        QList<int> order;
        for (qsizetype at = 0; at < rows.size(); ++at)
            order.append(int(at));
        order.append(sidebarIndex(Screen::today));
        for (const int target : order) {
            const Screen::Page wanted = Screen::Page(rows[target].toMap().value("page").toInt());
            const QString from = Screen::title(window.store.screen());
            QVERIFY2(window.tabTo(pages), qPrintable("from " + from));
            QCOMPARE(pages->property("currentIndex").toInt(), sidebarIndex(window.store.screen()));
            while (pages->property("currentIndex").toInt() != target) {
                const int before = pages->property("currentIndex").toInt();
                window.key(before < target ? Qt::Key_Down : Qt::Key_Up);
                QVERIFY2(pages->property("currentIndex").toInt() != before,
                         qPrintable("the arrows stay on row " + QString::number(before)));
            }
            auto *row = qvariant_cast<QQuickItem *>(pages->property("currentItem"));
            QVERIFY(row);
            QCOMPARE(row->objectName(), "page:" + rows[target].toMap().value("title").toString());
            QVERIFY2(FocusShown::ringShown(row), qPrintable(row->objectName() + " shows no ring"));
            window.key(target % 2 ? Qt::Key_Return : Qt::Key_Space);
            QVERIFY2(window.store.screen() == wanted,
                     qPrintable(from + " did not open " + Screen::title(wanted) + " but " +
                                Screen::title(window.store.screen())));
        }
        QCOMPARE(window.store.screen(), Screen::today);
    }

    void sidebarClosedWhileRecording_data() { DesktopPalette::addRows(); }

    // While a take is recorded the list is no Tab stop, and a list that had the keyboard opens nothing.
    void sidebarClosedWhileRecording() {
        DesktopPalette::useRow();
        Window window;
        window.openRehearsal();
        QQuickItem *pages = FOUND(window.find("pages"));
        QVERIFY(window.tabTo(pages));
        window.store.setIsRecording(true);
        QVERIFY(window.page.settle());
        window.key(Qt::Key_Down);
        window.key(Qt::Key_Return);
        QCOMPARE(window.store.screen(), Screen::today);
        QVERIFY(!ScreenReader::tabChain(window.page.window()->contentItem()).contains(pages));
    }

    void returnInSheets_data() { DesktopPalette::addRows(); }

    // Return on a focused button presses that button, not the sheet's primary one; Return in a field presses
    // the primary one unless the field takes it; Escape cancels.
    void returnInSheets() {
        DesktopPalette::useRow();
        const WorkspaceFixture::FixedClock clock;
        Window window(true);
        const auto reminders = [&window] {
            return window.harness.service.requests("POST", "/api/session-sheets/checkin-reminders").size();
        };
        window.store.setScreen(Screen::roster);
        QVERIFY(window.page.settle());

        // Cancel in the reminder sheet closes it and sends nothing.
        QVERIFY(window.page.click(window.find("remindTalent")));
        QTRY_VERIFY(window.find("closeReminders"));
        QVERIFY(window.tabTo(window.find("closeReminders")));
        window.key(Qt::Key_Return);
        QTRY_VERIFY(!window.find("closeReminders"));
        QCOMPARE(reminders(), 0);
        // Return on a check box leaves it as it is and goes on to the sheet's primary button, which sends.
        QVERIFY(window.page.click(window.find("remindTalent")));
        QTRY_VERIFY(window.find("remind-*"));
        QQuickItem *box = window.find("remind-*");
        const bool ticked = box->property("checked").toBool();
        QVERIFY(window.tabTo(box));
        window.key(Qt::Key_Return);
        QCOMPARE(box->property("checked").toBool(), ticked);
        QTRY_COMPARE(reminders(), 1);
        // The sheet says what was sent, and can be closed once the sending ends.
        QTRY_VERIFY(window.find("closeReminders") && window.find("closeReminders")->isEnabled());
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("closeReminders"));
        // Escape cancels it too.
        QVERIFY(window.page.click(window.find("remindTalent")));
        QTRY_VERIFY(window.find("closeReminders"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("closeReminders"));
        QCOMPARE(reminders(), 1);

        // "Check again" checks again and leaves the updates sheet open.
        window.store.setShowUpdates(true);
        QTRY_VERIFY(window.find("checkAgain") && window.find("checkAgain")->isEnabled());
        const qsizetype checks = m_feed.requests().size();
        QVERIFY(window.tabTo(window.find("checkAgain")));
        window.key(Qt::Key_Return);
        QTRY_COMPARE(m_feed.requests().size(), checks + 1);
        QTRY_VERIFY(window.find("checkAgain") && window.find("checkAgain")->isEnabled());
        QVERIFY(window.store.showUpdates());
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.store.showUpdates());

        // The owner's password: Return in the field unlocks with what was typed, Escape cancels.
        OwnerPasswordPrompt &prompt = *window.store.ownerPrompt();
        QCoro::Task<std::optional<QString>> asked = prompt.ask(QStringLiteral("Return to the workspace"));
        QTRY_VERIFY(window.find("ownerPassword") && window.find("ownerPassword")->hasActiveFocus());
        window.type(QStringLiteral("s3cret"));
        window.key(Qt::Key_Return);
        QCOMPARE(runTask(std::move(asked)), std::optional<QString>(QStringLiteral("s3cret")));
        QCoro::Task<std::optional<QString>> escaped = prompt.ask(QStringLiteral("Return to the workspace"));
        QTRY_VERIFY(window.find("ownerPassword") && window.find("ownerPassword")->hasActiveFocus());
        window.key(Qt::Key_Escape);
        QCOMPARE(runTask(std::move(escaped)), std::nullopt);

        // Return in a field does not press a primary button that is disabled: the save dialog without a name
        // saves nothing.
        window.store.setScreen(Screen::wrap);
        QVERIFY(window.page.settle());
        QVERIFY(window.page.click(window.find("exportReport")));
        QTRY_VERIFY(window.find("fileName") && window.find("fileName")->hasActiveFocus());
        window.key(Qt::Key_A, Qt::ControlModifier);
        window.key(Qt::Key_Backspace);
        QQuickItem *save = FOUND(window.find("fileDialogAccept"));
        QVERIFY(!save->isEnabled());
        QSignalSpy saves(save, SIGNAL(clicked()));
        window.key(Qt::Key_Return);
        QCOMPARE(saves.size(), 0);
        QVERIFY(window.find("fileDialogAccept"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("fileDialogAccept"));

        // A field that takes Return itself keeps it: the save dialog's typed location goes there, or says why
        // not, and saves nothing.
        CHECKED(window.saveReportTo(QStringLiteral("/nowhere/report")));
        QVERIFY(window.find("fileDialogAccept"));
        QVERIFY(!window.page.text("locationProblem").isEmpty());
        window.key(Qt::Key_Escape);
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("fileDialogAccept"));
    }

    // The Sessions page's date picker opens from the keyboard with the keyboard on the day shown, and Escape
    // closes it and gives the keyboard back to the field.
    void escapeClosesTheDatePicker() {
        Window window;
        window.openRehearsal();
        window.store.setScreen(Screen::sessions);
        QVERIFY(window.page.settle());
        QQuickItem *field = FOUND(window.find("sessionDate"));
        QVERIFY(window.tabTo(field));
        window.key(Qt::Key_Return);
        QObject *calendar = FOUND(window.object("calendar"));
        QTRY_VERIFY(calendar->property("opened").toBool());
        QVERIFY(window.focused());
        QCOMPARE(window.focused()->objectName(), "day-" + window.store.date());
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!calendar->property("visible").toBool());
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(window.store.screen(), Screen::sessions);
    }

    void returnOrEnterInAField_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }

    // Return or the keypad's Enter in a sheet's field presses the sheet's primary button: the owner's
    // password is given with what was typed.
    void returnOrEnterInAField() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window window;
        window.openRehearsal();
        QCoro::Task<std::optional<QString>> asked =
            window.store.ownerPrompt()->ask(QStringLiteral("Return to the workspace"));
        QTRY_VERIFY(window.find("ownerPassword") && window.find("ownerPassword")->hasActiveFocus());
        window.type(QStringLiteral("s3cret"));
        window.key(key, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!window.store.ownerPrompt()->isOpen());
        QCOMPARE(runTask(std::move(asked)), std::optional<QString>(QStringLiteral("s3cret")));
    }

    void returnSignsIn_data() { DesktopPalette::addRows(); }

    // The e-mail sign-in: Return in its field signs in once; on a focused button it presses that button.
    void returnSignsIn() {
        DesktopPalette::useRow();
        Window window;
        const auto logins = [&window] {
            return window.harness.service.requests("POST", "/api/auth/login").size();
        };
        QVERIFY(window.page.click(window.find("emailButton")));
        QTRY_VERIFY(window.find("emailField") && window.find("emailField")->hasActiveFocus());
        window.type(QStringLiteral("casting@example.com"));
        FOUND(window.find("passwordField"))->forceActiveFocus();
        window.type(QStringLiteral("secret"));
        // The button that closes the form has the keyboard: Return closes the form and signs nobody in.
        FOUND(window.find("emailButton"))->forceActiveFocus(Qt::TabFocusReason);
        window.key(Qt::Key_Return);
        QVERIFY(!window.find("emailForm"));
        QCOMPARE(logins(), 0);
        QVERIFY(window.page.click(window.find("emailButton")));
        QTRY_VERIFY(window.find("passwordField"));
        FOUND(window.find("passwordField"))->forceActiveFocus();
        window.type(QStringLiteral("secret"));
        window.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(logins(), 1, 20000);
    }

    // Return in the password field goes on to the code step with the keyboard in the code field, where the
    // code is typed at once and Return verifies it.
    void secondFactorTakesTheKeyboard() {
        Window window;
        FakeDudidirService &service = window.harness.service;
        service.on("POST", "/api/auth/login",
                   FakeDudidirService::json(200, QJsonObject{{"requiresTwoFactor", true},
                                                             {"userId", "u1"},
                                                             {"twoFactorChallenge", "ch-1"}}));
        service.on("POST", "/api/auth/2fa/verify",
                   FakeDudidirService::json(401, QJsonObject{{"message", "The code is not right."}}));
        QVERIFY(window.page.click(window.find("emailButton")));
        QTRY_VERIFY(window.find("emailField") && window.find("emailField")->hasActiveFocus());
        window.type(QStringLiteral("casting@example.com"));
        FOUND(window.find("passwordField"))->forceActiveFocus(Qt::TabFocusReason);
        window.type(QStringLiteral("secret"));
        window.key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(window.find("codeField") && window.find("codeField")->hasActiveFocus(),
                                 20000);
        window.type(QStringLiteral("246810"));
        QCOMPARE(window.page.text("codeField"), QStringLiteral("246810"));
        window.key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(service.requests("POST", "/api/auth/2fa/verify").size(), 1, 20000);
    }

    void multiLineFieldLetsGo_data() {
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("forward");
        const struct {
            const char *name;
            int key;
            Qt::KeyboardModifiers modifiers;
            bool forward;
        } keys[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, true},
                    {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier, false},
                    {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, false},
                    {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, true},
                    {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false}};
        for (qsizetype at = 0; at < DesktopPalette::all().size(); ++at) {
            for (const auto &key : keys)
                QTest::addRow("%s: %s", DesktopPalette::all()[at].name, key.name)
                    << int(at) << key.key << int(key.modifiers) << key.forward;
        }
    }

    // The performance notes type no tab: the keys move on to the control after them or before them.
    void multiLineFieldLetsGo() {
        DesktopPalette::useRow();
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, forward);
        Window window;
        window.openRehearsal();
        window.store.setScreen(Screen::talent);
        QVERIFY(window.page.settle());
        QQuickItem *notes = FOUND(window.find("notes"));
        notes->forceActiveFocus(Qt::TabFocusReason);
        window.type(QStringLiteral("Warm"));
        QQuickItem *next = notes->nextItemInFocusChain(forward);
        QVERIFY(next && next != notes);
        window.key(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(notes->property("text").toString(), QStringLiteral("Warm"));
        QCOMPARE(window.focused(), next);
    }

    void returnPressesFocusedButton_data() {
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (qsizetype at = 0; at < DesktopPalette::all().size(); ++at) {
            QTest::addRow("%s: Return", DesktopPalette::all()[at].name)
                << int(at) << int(Qt::Key_Return) << int(Qt::NoModifier);
            QTest::addRow("%s: Enter", DesktopPalette::all()[at].name)
                << int(at) << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        }
    }

    // Return and Enter on a focused secondary button, a text link and a person's row do what each says.
    void returnPressesFocusedButton() {
        DesktopPalette::useRow();
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window window;
        window.openRehearsal();

        // A text link: Today's "View roster".
        QVERIFY(window.tabTo(window.find("viewRoster")));
        window.key(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window.store.screen(), Screen::roster);

        // A secondary button: the room's "Remind unchecked talent" opens its sheet.
        QVERIFY(window.tabTo(window.find("remindTalent")));
        window.key(key, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(window.find("closeReminders"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("closeReminders"));

        // A person's row opens the talent page for them.
        QQuickItem *row = FOUND(window.find("openTalent-*"));
        const QString person = row->objectName().mid(QStringLiteral("openTalent-").size());
        window.store.setSelectedPersonId(std::nullopt);
        QVERIFY(window.tabTo(row));
        window.key(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window.store.screen(), Screen::talent);
        QCOMPARE(window.store.selectedPersonId(), std::optional<QString>(person));
    }

    void modifiedReturnPressesNothing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier);
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
    }

    // Return with Ctrl, Shift or Alt is no press: the focused button and link stay as they are.
    void modifiedReturnPressesNothing() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window window;
        window.openRehearsal();
        QQuickItem *link = FOUND(window.find("viewRoster"));
        QVERIFY(window.tabTo(link));
        QSignalSpy clicks(link, SIGNAL(clicked()));
        window.key(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(window.store.screen(), Screen::today);
        QVERIFY(link->hasActiveFocus());
    }

    // A click leaves the keyboard where it is: a sidebar row opens its page with the keyboard still in the
    // workspace bar.
    void aClickLeavesTheKeyboardWhereItIs() {
        Window window;
        window.openRehearsal();
        QQuickItem *picker = FOUND(window.find("productionPicker"));
        QVERIFY(window.tabTo(picker));
        QVERIFY(window.page.click(window.find("page:Sessions")));
        QCOMPARE(window.store.screen(), Screen::sessions);
        QVERIFY(picker->hasActiveFocus());
        QVERIFY(!FOUND(window.find("pages"))->hasActiveFocus());
    }

    // On the recording page Space starts and stops the take whatever button has the keyboard, and Return
    // presses that button.
    void spaceRecordsOnTheRecordingPage() {
        // The fixture's morning, when its workspace is open for takes.
        const WorkspaceFixture::FixedClock clock;
        StoreHarness harness;
        harness.saveSignedIn(WorkspaceFixture::workspace());
        DudidirStore::Dependencies dependencies;
        auto owned = std::make_unique<Camera>(MediaSources::Kind::test);
        Camera *camera = owned.get();
        dependencies.camera = std::move(owned);
        DudidirStore &store = harness.start(std::move(dependencies));
        store.setProductionId(WorkspaceFixture::production);
        store.setDate(WorkspaceFixture::date);
        store.setSelectedPersonId(QStringLiteral("a-room"));
        store.setScreen(Screen::record);
        QmlPage page;
        QQuickItem *view =
            page.load(QStringLiteral("RecordView"),
                      {{QStringLiteral("camera"), QVariant::fromValue<QObject *>(store.qmlCamera())}});
        QVERIFY(view);
        QVERIFY(page.click(page.find(QStringLiteral("primary"))));
        QTRY_VERIFY_WITH_TIMEOUT(camera->ready(), 60000);
        QVERIFY(page.settle());
        QQuickItem *sides = FOUND(page.find("toggleSides"));
        sides->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(page.window(), Qt::Key_Space);
        QVERIFY(page.settle());
        QTRY_VERIFY_WITH_TIMEOUT(camera->recording(), 60000);
        QVERIFY(!view->property("showSides").toBool());
        QVERIFY(sides->hasActiveFocus());
        QTest::keyClick(page.window(), Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!store.isRecording(), 120000);
        QVERIFY(page.settle());
        QVERIFY(!view->property("showSides").toBool());
        QTest::keyClick(page.window(), Qt::Key_Return);
        QVERIFY(page.settle());
        QVERIFY(view->property("showSides").toBool());
    }

    // The recording page, which takes the whole window, opens with the keyboard on its primary button: the
    // camera's with a person chosen, the way to choose someone without; Return presses it.
    void recordingPageOpensWithTheKeyboard() {
        Window window;
        window.openRehearsal();
        QVERIFY(window.tabTo(window.find("viewRoster")));
        window.key(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(window.store.screen(), Screen::record);
        QVERIFY(window.page.settle());
        QQuickItem *primary = FOUND(window.find("primary"));
        QVERIFY2(window.focused(), "Nothing has the keyboard");
        QCOMPARE(window.focused(), primary->isEnabled() ? primary : window.find("backToSession"));
        QVERIFY(FocusShown::ringShown(window.focused()));

        window.store.setSelectedPersonId(std::nullopt);
        QVERIFY(window.page.settle());
        QQuickItem *choose = FOUND(window.find("chooseFromSession"));
        QCOMPARE(window.focused(), choose);
        window.key(Qt::Key_Return);
        QTRY_VERIFY(window.store.screen() != Screen::record);
    }

    void menusOpenOnTheirFirstEntry_data() {
        QTest::addColumn<int>("desktop");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (qsizetype at = 0; at < DesktopPalette::all().size(); ++at) {
            const char *desktop = DesktopPalette::all()[at].name;
            QTest::addRow("%s: Alt+F", desktop) << int(at) << int(Qt::Key_F) << int(Qt::AltModifier);
            QTest::addRow("%s: F10", desktop) << int(at) << int(Qt::Key_F10) << int(Qt::NoModifier);
        }
    }

    // A menu opened from the keyboard has its first entry current, which Return chooses; Right opens the next
    // menu on its first entry too.
    void menusOpenOnTheirFirstEntry() {
        DesktopPalette::useRow();
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window window;
        window.openRehearsal();
        QObject *file = FOUND(window.object("fileMenu"));
        window.key(key, Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(file->property("opened").toBool());
        QTRY_COMPARE(file->property("currentIndex").toInt(), 0);
        // The next menu, from the keyboard, and back.
        window.key(Qt::Key_Right);
        QObject *help = FOUND(window.object("helpMenu"));
        QTRY_VERIFY(help->property("opened").toBool());
        QTRY_COMPARE(help->property("currentIndex").toInt(), 0);
        window.key(Qt::Key_Left);
        QTRY_VERIFY(file->property("opened").toBool());
        QTRY_COMPARE(file->property("currentIndex").toInt(), 0);
        // "Open session room".
        window.key(Qt::Key_Return);
        QTRY_COMPARE(window.store.screen(), Screen::roster);
        QTRY_VERIFY(!file->property("visible").toBool());
    }

    // A menu whose first entries are disabled starts on its first enabled one: while a take is recorded,
    // File opens on "Sync saved work".
    void menusOpenOnTheirFirstEnabledEntry() {
        Window window;
        window.openRehearsal();
        window.store.setIsRecording(true);
        QVERIFY(window.page.settle());
        QObject *file = FOUND(window.object("fileMenu"));
        window.key(Qt::Key_F10);
        QTRY_VERIFY(file->property("opened").toBool());
        QObject *sync = FOUND(window.object("syncSavedWork"));
        QVERIFY(sync->property("enabled").toBool());
        QVERIFY(!FOUND(window.object("openSessionRoom"))->property("enabled").toBool());
        int current = -1;
        QTRY_VERIFY((current = file->property("currentIndex").toInt()) >= 0);
        QQuickItem *entry = nullptr;
        QVERIFY(QMetaObject::invokeMethod(file, "itemAt", Q_RETURN_ARG(QQuickItem *, entry),
                                          Q_ARG(int, current)));
        QVERIFY(entry);
        QCOMPARE(entry->property("action").value<QObject *>(), sync);
        window.key(Qt::Key_Escape);
    }

    // The locked public display hides the menus, and F10 opens none there.
    void f10OpensNoMenuOnTheLockedDisplay() {
        Window window;
        window.openRehearsal();
        Workspace workspace = *window.store.workspace();
        workspace.publicDisplay = PublicDisplay{QStringLiteral("kiosk"), workspace.days.first().productionId,
                                                workspace.days.first().date};
        window.store.setWorkspace(workspace);
        QVERIFY(window.page.settle());
        QObject *file = FOUND(window.object("fileMenu"));
        window.key(Qt::Key_F10);
        QVERIFY(window.page.settle());
        QVERIFY(!file->property("visible").toBool());
        QVERIFY(!FOUND(window.object("helpMenu"))->property("visible").toBool());
    }

    void sheetsOpenWhereTheKeyboardActs_data() { DesktopPalette::addRows(); }

    // Each sheet and dialog is a dialog named by its title for a screen reader, and opens with the keyboard
    // in its first field, or on its primary button where it has none.
    void sheetsOpenWhereTheKeyboardActs() {
        DesktopPalette::useRow();
        Window window;
        window.openRehearsal();
        const auto opensOn = [&window](const QString &name, const QString &title) {
            QTRY_VERIFY2(window.find(name) && window.focused() == window.find(name),
                         qPrintable(name + " has not the keyboard; " +
                                    (window.focused() ? window.focused()->objectName() : QString("nothing")) +
                                    " has"));
            QAccessibleInterface *dialog = dialogAround(window.focused());
            QVERIFY2(dialog, qPrintable(title + " is no dialog"));
            QCOMPARE(dialog->text(QAccessible::Name), title);
        };

        window.store.setShowUpdates(true);
        CHECKED(opensOn("done", "ORV Voridez updates"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.store.showUpdates());

        window.store.setScreen(Screen::roster);
        QVERIFY(window.page.settle());
        QVERIFY(window.page.click(window.find("scanCode")));
        CHECKED(opensOn("codeField", "Scan to check in"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("codeField"));

        QVERIFY(window.page.click(window.find("showCode-*")));
        QTRY_VERIFY(dialogAround(window.focused()));
        QAccessibleInterface *codeDialog = dialogAround(window.focused());
        QVERIFY(codeDialog && !codeDialog->text(QAccessible::Name).isEmpty());
        window.key(Qt::Key_Escape);
        QTest::mouseMove(window.page.window(), QPoint(-1, -1));

        window.store.setError(QStringLiteral("Something went wrong."));
        CHECKED(opensOn("alertOk", "ORV Voridez"));
        window.key(Qt::Key_Return);
        QTRY_VERIFY(!window.store.error());

        // Saving over a file asks first, on its own button; Escape there keeps the file as it was.
        QTemporaryDir folder;
        const QString existing = folder.filePath(QStringLiteral("Day report.pdf"));
        {
            QFile file(existing);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
        }
        CHECKED(window.saveReportTo(existing));
        CHECKED(opensOn("replaceFile", "Replace the file?"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("replaceFile"));
        QFile kept(existing);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("fileName"));

        // The self check-in's confirmation, on its button, named by its question.
        window.store.setScreen(Screen::kiosk);
        QVERIFY(window.page.settle());
        QVERIFY(window.page.click(window.find("nameSearch")));
        window.type(QStringLiteral("Tom"));
        QTRY_VERIFY(window.find("result-rehearsal-3"));
        QVERIFY(window.page.click(window.find("result-rehearsal-3")));
        CHECKED(opensOn("confirmYes", "Check in as Tom F.?"));
        window.key(Qt::Key_Escape);
        QTRY_VERIFY(!window.find("confirmYes"));

        QCoro::Task<std::optional<QString>> asking =
            window.store.ownerPrompt()->ask(QStringLiteral("Return to the private Voridez workspace"));
        CHECKED(opensOn("ownerPassword", window.store.ownerPrompt()->title()));
        window.key(Qt::Key_Escape);
        QCOMPARE(runTask(std::move(asking)), std::nullopt);
    }
};

QTEST_MAIN(TstAppKeyboard)
#include "tst_app_keyboard.moc"
