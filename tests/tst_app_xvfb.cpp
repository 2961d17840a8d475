#include "RealProgram.h"
#include "XScreen.h"
#include "XServer.h"
#include "views/RootViewLogic.h"

#include <QMargins>
#include <QTemporaryDir>
#include <QTest>

// The real window on an X server, as on a desktop: the program itself starts there without a word on its
// error output, shows the sign-in screen when nobody is signed in, as a screenshot of the server's screen
// shows, hands a second start over to that window, and ends at a request to end the process.
class TstAppXvfb : public QObject {
    Q_OBJECT

private slots:
    void programShowsTheSignInScreen() {
        // What the sign-in screen looks like, drawn here by the page harness.
        const QImage expected = RealProgram::signInScreen(QStringLiteral("SignInExpected"));
        QVERIFY(!expected.isNull());
        QTRY_VERIFY(XScreen::covered(XScreen::shown()).isEmpty());

        // The program, in a home of its own with nobody signed in.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QProcessEnvironment environment = RealProgram::environment(home.path(), QStringLiteral("xcb"));
        QVERIFY(!environment.isEmpty());
        const QString failure = RealProgram::showsSignIn(QStringLiteral(VORIDEZ_PROGRAM), environment,
                                                         expected, QStringLiteral("SignInOnX"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // On a laptop's screen, smaller than the program's usual size, the window opens within it: as wide as the
    // screen and as high as it less the room of a title bar, showing the whole sign-in screen at that size.
    void programOpensWithinALaptopScreen() {
        QTemporaryDir frames;
        QVERIFY(frames.isValid());
        const QSize screen(1366, 768);
        XServer laptop(screen, frames.path());
        const QString display = laptop.start();
        QVERIFY(!display.isEmpty());
        const QSize opening = RootViewLogic::openingSize(screen, QMargins());
        QCOMPARE(opening, QSize(1366, 768 - RootViewLogic::assumedTitleBar));
        const QImage expected = RealProgram::signInScreen(QStringLiteral("SignInExpectedOnALaptop"), opening);
        QVERIFY(!expected.isNull());

        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = RealProgram::environment(home.path(), QStringLiteral("xcb"));
        QVERIFY(!environment.isEmpty());
        environment.insert(QStringLiteral("DISPLAY"), display);
        const QString failure = RealProgram::showsSignIn(
            QStringLiteral(VORIDEZ_PROGRAM), environment, expected, QStringLiteral("SignInOnALaptop"),
            [&frames] { return XScreen::framebuffer(frames.filePath("Xvfb_screen0")); });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

int main(int argc, char *argv[]) {
    // The application and this test draw on the test's own X server, with the X platform, not offscreen.
    return RealProgram::onX(argc, argv, [&] {
        TstAppXvfb test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_app_xvfb.moc"
