/*
 * Qt Test cases that hand plain values to the rule objects behind the menu, the root view and the
 * sign-in screen and compare the answers, with no window built here. Where a decision has a table,
 * Qt Test first runs the slot ending in _data to declare columns and rows, then calls its partner
 * once per row, which fetches the columns by name. The remaining slots check their values
 * directly. A failing comparison leaves the running slot at once, so later checks in it are not
 * reached for that row.
 */
#include "shell/MenuCommands.h"
#include "store/Screen.h"
#include "views/RootViewLogic.h"
#include "views/SignInViewLogic.h"

#include <QTest>

// The window's decisions as tables: the menu commands, the root view's faces and texts, the sign-in screen.
class TstAppRules : public QObject {
    Q_OBJECT

    MenuCommands menu;
    // One instance of each rule object serves the whole run and no slot resets it, so anything a
    // call left behind would carry over into later rows and slots.
    RootViewLogic root;
    SignInViewLogic signIn;

private slots:
    // The column names here and the names in QFETCH must match exactly, and each row must stream
    // its values in column order with the column's type.
    void menuCommands_data() {
        QTest::addColumn<bool>("hasWorkspace");
        QTest::addColumn<bool>("publicDisplay");
        QTest::addColumn<bool>("isRecording");
        QTest::addColumn<bool>("hasPerson");
        // The letters must be written in the order the test slot appends them, U, O, R, S, because
        // the strings are compared whole. An empty string means that the four commands are all
        // off.
        QTest::addColumn<QString>("enabled"); // U(pdates) O(pen room) R(ecord) S(ync)

        QTest::newRow("sign-in screen") << false << false << false << false << "U";
        QTest::newRow("sign-in screen while recording") << false << false << true << false << "";
        QTest::newRow("workspace, nobody selected") << true << false << false << false << "UOS";
        // Differs from the row before it in the selected person alone, and that adds R and nothing
        // else.
        QTest::newRow("workspace, a person selected") << true << false << false << true << "UORS";
        // Recording turns off U, O and R even with a person selected. S stays, as syncSavedWork()
        // is not told about recording at all.
        QTest::newRow("recording") << true << false << true << true << "S";
        QTest::newRow("public display") << true << true << false << true << "";
        QTest::newRow("public display while recording") << true << true << true << true << "";
    }

    void menuCommands() {
        QFETCH(bool, hasWorkspace);
        QFETCH(bool, publicDisplay);
        QFETCH(bool, isRecording);
        QFETCH(bool, hasPerson);
        QFETCH(QString, enabled);
        QString actual;
        if (menu.checkForUpdates(hasWorkspace, publicDisplay, isRecording))
            actual += 'U';
        if (menu.openSessionRoom(hasWorkspace, publicDisplay, isRecording))
            actual += 'O';
        // This call takes hasPerson first, ahead of the flags the other calls start with. All four
        // are bool, so swapped arguments would compile without an error.
        if (menu.recordTake(hasPerson, hasWorkspace, publicDisplay, isRecording))
            actual += 'R';
        if (menu.syncSavedWork(hasWorkspace, publicDisplay))
            actual += 'S';
        QCOMPARE(actual, enabled);
    }

    // The keyboard enters the sidebar on the row of the page shown: every row is found again by its page, and
    // the pages that open from others have none.
    void sidebarRows() {
        const QVariantList rows = root.sidebar();
        // Each row's page is looked up again and must lead back to the same index. Two rows with
        // the same page would fail, since one page number cannot give back two different
        // positions.
        for (qsizetype at = 0; at < rows.size(); ++at)
            QCOMPARE(root.sidebarRow(rows[at].toMap().value("page").toInt()), int(at));
        // A page without a sidebar row, and a number that is no page such as -1, give -1 and not
        // row 0, which is a real position.
        QCOMPARE(root.sidebarRow(Screen::talent), -1);
        QCOMPARE(root.sidebarRow(Screen::record), -1);
        QCOMPARE(root.sidebarRow(-1), -1);
    }

    // The window opens at its usual size where the desktop has room for it and the room it has elsewhere, its
    // frame included; a screen smaller than the least size still gets the least size.
    void openingSize_data() {
        QTest::addColumn<QSize>("workArea");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("opening");
        // Default margins are zero on all four sides and stand for a frame whose size is not
        // known. The rows that lack height then expect 40 pixels to be held back for it: a work
        // area 736 high gives 696, and the width is left whole.
        const QMargins unknown;
        const QMargins titleBar(0, 37, 0, 0);
        const QMargins framed(4, 30, 4, 4);
        QTest::newRow("a large screen") << QSize(2560, 1400) << unknown << QSize(1440, 940);
        // The tightest fit for the usual size: 977 less the 37 of the title bar is exactly 940, so
        // nothing is cut.
        QTest::newRow("just the room, frame told") << QSize(1440, 977) << titleBar << QSize(1440, 940);
        QTest::newRow("1366×768 with a panel") << QSize(1366, 736) << unknown << QSize(1366, 696);
        // With the frame told, its real margins replace the 40 held back: 736 - 37 = 699, three
        // pixels more than in the row above.
        QTest::newRow("1366×768 with a panel, frame told")
            << QSize(1366, 736) << titleBar << QSize(1366, 699);
        QTest::newRow("1920×1080 at 150 % with a panel") << QSize(1280, 688) << unknown << QSize(1280, 648);
        // Margins are taken off on both sides of each direction: 1280 - 4 - 4 = 1272 and 688 - 30
        // - 4 = 654.
        QTest::newRow("a frame on every side") << QSize(1280, 688) << framed << QSize(1272, 654);
        // Width and height are limited separately: 1920 is cut to the usual 1440, while the height
        // takes what is left, 700 - 40 = 660. The proportions are not kept.
        QTest::newRow("wide but low") << QSize(1920, 700) << unknown << QSize(1440, 660);
        // The expected size is read from contentMinimum() and not written out, so the row follows
        // when the least size is raised.
        QTest::newRow("smaller than the least size")
            << QSize(800, 560) << unknown << RootViewLogic::contentMinimum();
    }

    void openingSize() {
        QFETCH(QSize, workArea);
        QFETCH(QMargins, frame);
        QFETCH(QSize, opening);
        QCOMPARE(RootViewLogic::openingSize(workArea, frame), opening);
    }

    void faces_data() {
        QTest::addColumn<bool>("hasWorkspace");
        QTest::addColumn<bool>("publicDisplay");
        QTest::addColumn<bool>("recordPage");
        QTest::addColumn<RootViewLogic::Face>("face");
        // The order of precedence shows in the rows: a missing workspace wins over the record
        // page, the public display wins over it too, and the record page counts once neither
        // applies.
        QTest::newRow("signed out") << false << false << false << RootViewLogic::SignIn;
        QTest::newRow("signed out on the record page") << false << false << true << RootViewLogic::SignIn;
        QTest::newRow("locked on the record page") << true << true << true << RootViewLogic::PublicDisplay;
        QTest::newRow("recording page") << true << false << true << RootViewLogic::Recording;
        QTest::newRow("workspace") << true << false << false << RootViewLogic::Workspace;
    }

    void faces() {
        QFETCH(bool, hasWorkspace);
        QFETCH(bool, publicDisplay);
        QFETCH(bool, recordPage);
        QFETCH(RootViewLogic::Face, face);
        QCOMPARE(root.face(hasWorkspace, publicDisplay, recordPage), face);
    }

    void rootTexts() {
        // The match is exact and minds case, so "Lobby" and the empty string are both refused.
        QVERIFY(root.showsLobby("lobby"));
        QVERIFY(!root.showsLobby("kiosk"));
        QVERIFY(!root.showsLobby("Lobby"));
        QVERIFY(!root.showsLobby(""));

        QCOMPARE(root.footerTitle(true), "Local rehearsal");
        QCOMPARE(root.footerDetail(true), "Fictional data · stays on this computer");
        QCOMPARE(root.statusSymbol(true), "testtube.2");
        QCOMPARE(root.footerTitle(false), "ORV workspace");
        QCOMPARE(root.footerDetail(false), "Saved work stays on this computer until ORV accepts it.");
        QCOMPARE(root.statusSymbol(false), "lock.shield");

        QCOMPARE(root.statusText(""), "Saved locally · ready for the room");
        // The fallback text replaces an empty status, but a single space is passed through
        // unchanged: the text is not trimmed before the check.
        QCOMPARE(root.statusText(" "), " ");
        QCOMPARE(root.statusText("Ada Lovelace · saved on this device"),
                 "Ada Lovelace · saved on this device");

        QCOMPARE(root.storageTitle(0), "Device storage");
        QCOMPARE(root.storageTitle(1), "1 saved locally");
        QCOMPARE(root.storageTitle(3), "3 saved locally");

        QCOMPARE(root.alertMessage("The session could not be saved.", false),
                 "The session could not be saved.");
        // With the second argument true, the given message is dropped completely and a fixed text
        // takes its place, so no detail of the error reaches the screen.
        QCOMPARE(root.alertMessage("The session could not be saved.", true),
                 "Please ask a member of the casting team for help. Your change has not been confirmed.");
    }

    void profileButton_data() {
        QTest::addColumn<bool>("hasWorkspace");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("name");
        QTest::newRow("both names") << true << "Ada"
                                    << "Lovelace"
                                    << "AL"
                                    << "Ada Lovelace";
        QTest::newRow("no last name") << true << "Ada"
                                      << ""
                                      << "A"
                                      << "Ada";
        QTest::newRow("no names") << true << ""
                                  << ""
                                  << ""
                                  << "My profile";
        // Initials come from the raw names, so a space and a tab are kept as " \t". The display
        // name is trimmed, finds nothing left and falls back to "My profile".
        QTest::newRow("names of spaces") << true << " "
                                         << "\t"
                                         << " \t"
                                         << "My profile";
        // The same difference with real names: the first initial is the leading space, giving "
        // L", while the name loses the space in front and the tab behind.
        QTest::newRow("spaces around") << true << " Ada"
                                       << "Lovelace\t"
                                       << " L"
                                       << "Ada Lovelace";
        // The E and its combining accent are two code units but one visible letter. The initial
        // must keep both, so taking just the first QChar of the name would lose the accent and
        // fail here.
        QTest::newRow("a letter with its accent")
            << true << QString::fromUtf8("E\u0301mile") << "Zola" << QString::fromUtf8("E\u0301Z")
            << QString::fromUtf8("E\u0301mile Zola");
        QTest::newRow("signed out") << false << ""
                                    << ""
                                    << ""
                                    << "My profile";
    }

    void profileButton() {
        QFETCH(bool, hasWorkspace);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, initials);
        QFETCH(QString, name);
        QCOMPARE(root.initials(first, last), initials);
        QCOMPARE(root.profileName(hasWorkspace, first, last), name);
    }

    void busyControls_data() {
        QTest::addColumn<bool>("isRecording");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<bool>("picker");
        QTest::newRow("idle") << false << false << false << true << true;
        QTest::newRow("recording") << true << false << false << false << false;
        QTest::newRow("busy") << false << true << false << false << false;
        // The one state in which the two controls differ: syncing blocks signing out but leaves
        // the production picker usable, and productionPickerEnabled() is not passed that flag.
        QTest::newRow("syncing") << false << false << true << false << true;
    }

    void busyControls() {
        QFETCH(bool, isRecording);
        QFETCH(bool, busy);
        QFETCH(bool, syncing);
        QFETCH(bool, signOut);
        QFETCH(bool, picker);
        QCOMPARE(root.signOutEnabled(isRecording, busy, syncing), signOut);
        QCOMPARE(root.productionPickerEnabled(isRecording, busy), picker);
    }

    void signInSubmit_data() {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("challenge");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("e-mail and password") << false << false << "a@b.c"
                                             << "secret"
                                             << "" << true;
        QTest::newRow("no password") << false << false << "a@b.c"
                                     << ""
                                     << "" << false;
        // The password is tested for being empty without trimming, since a space can be a real
        // part of it.
        QTest::newRow("a space is a password") << false << false << "a@b.c"
                                               << " "
                                               << "" << true;
        QTest::newRow("no e-mail") << false << false << ""
                                   << "secret"
                                   << "" << false;
        QTest::newRow("busy") << true << false << "a@b.c"
                              << "secret"
                              << "" << false;
        QTest::newRow("code step without a code") << false << true << "a@b.c"
                                                  << "secret"
                                                  << "" << false;
        // In the code step the code alone decides. E-mail and password are empty here and
        // submitting is still enabled, while the row above has both filled and stays disabled for
        // want of a code.
        QTest::newRow("code step with a code") << false << true << ""
                                               << ""
                                               << "123456" << true;
        QTest::newRow("code step, busy") << true << true << ""
                                         << ""
                                         << "123456" << false;
    }

    void signInSubmit() {
        QFETCH(bool, busy);
        QFETCH(bool, challenge);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        QCOMPARE(signIn.submitEnabled(busy, challenge, email, password, code), enabled);
    }

    void signInTexts() {
        QCOMPARE(signIn.title(false), "Welcome back.");
        QCOMPARE(signIn.subtitle(false), "Bring your next casting day into focus.");
        QCOMPARE(signIn.submitTitle(false), "Continue with email");
        QCOMPARE(signIn.title(true), "Verify it’s you.");
        QCOMPARE(signIn.subtitle(true), "Enter the code from your authenticator app.");
        QCOMPARE(signIn.submitTitle(true), "Verify and sign in");

        // Progress needs both flags, and either one alone shows nothing. The rehearsal button is
        // the reverse: either flag alone turns it off.
        QVERIFY(signIn.showsProgress(true, true));
        QVERIFY(!signIn.showsProgress(true, false));
        QVERIFY(!signIn.showsProgress(false, true));
        QVERIFY(signIn.rehearsalEnabled(false, false));
        QVERIFY(!signIn.rehearsalEnabled(false, true));
        QVERIFY(!signIn.rehearsalEnabled(true, false));

        // Linux has no Sign in with Apple; passkeys go to a security key, so the prompt is there.
        QVERIFY(!signIn.appleConfigured());
        QVERIFY(signIn.passkeyConfigured());
        QVERIFY(!signIn.passkeyOpensHelp());
        QCOMPARE(signIn.forgotPasswordAddress(), "https://app.orvanel.example/forgot-password");
    }
};

// Supplies main(), which creates the application object and runs the slots. The moc output has to
// be included after it because the Q_OBJECT class is defined in this source file and not in a
// header; without it the link fails.
QTEST_MAIN(TstAppRules)
#include "tst_app_rules.moc"
