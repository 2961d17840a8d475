#include "RealProgram.h"
#include "XScreen.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// A Wayland compositor of the test's own: weston, drawing its one output into a window on the test's X
// server, with the kiosk shell, which gives the one application the whole output. Its X11 back-end gives it a
// seat with a keyboard and a pointer, as a desktop has; its headless back-end has none, and Qt's Wayland
// platform does not get as far as a text field without one.
class Weston {
public:
    ~Weston() {
        m_process.terminate();
        m_process.waitForFinished(10'000);
    }

    // Starts weston on the X display `display` with an output of `size`, its socket in `runtime`; the
    // socket's name once weston takes clients, empty when it does not.
    QString start(const QString &display, QSize size, const QString &runtime) {
        const QString name = QStringLiteral("voridez-test");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("weston"),
                        {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--shell=kiosk-shell.so"),
                         QStringLiteral("--socket=") + name, QStringLiteral("--width=%1").arg(size.width()),
                         QStringLiteral("--height=%1").arg(size.height()), QStringLiteral("--use-pixman"),
                         QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
        if (!m_process.waitForStarted(10'000))
            return {};
        // The socket exists before weston listens on it: it takes clients once a connection is accepted.
        const QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QLocalSocket probe;
            probe.connectToServer(runtime + QLatin1Char('/') + name);
            if (probe.waitForConnected(1'000)) {
                probe.disconnectFromServer();
                return name;
            }
            QThread::msleep(100);
        }
        return {};
    }

    // What weston has said, for a failure's message.
    QByteArray output() { return m_process.readAll(); }

private:
    QProcess m_process;
};

} // namespace

// The real window on a Wayland desktop without X: the program itself starts with Qt's Wayland platform,
// shows the sign-in screen when nobody is signed in, as the compositor's output shows it, says nothing on its
// error output, and ends at a request to end the process.
class TstAppWayland : public QObject {
    Q_OBJECT

private slots:
    void programShowsTheSignInScreen() {
        // What the sign-in screen looks like, drawn here by the page harness at the program's usual size,
        // which the compositor's output has.
        const QImage expected = RealProgram::signInScreen(QStringLiteral("SignInExpectedOnWayland"));
        QVERIFY(!expected.isNull());
        QTRY_VERIFY(XScreen::covered(XScreen::shown()).isEmpty());

        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        Weston weston;
        const QString socket = weston.start(qEnvironmentVariable("DISPLAY"), expected.size(), runtime.path());
        QVERIFY2(!socket.isEmpty(), weston.output().constData());

        // The program, in a home of its own with nobody signed in, with the compositor as its only display.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = RealProgram::environment(home.path(), QStringLiteral("wayland"));
        QVERIFY(!environment.isEmpty());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.remove(QStringLiteral("DISPLAY"));
        const QString failure = RealProgram::showsSignIn(QStringLiteral(VORIDEZ_PROGRAM), environment,
                                                         expected, QStringLiteral("SignInOnWayland"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

int main(int argc, char *argv[]) {
    // The X server that the compositor draws into; this test reads its screen with the X platform.
    return RealProgram::onX(argc, argv, [&] {
        TstAppWayland test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_app_wayland.moc"
