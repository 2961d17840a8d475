#include "QmlPage.h"
#include "StoreHarness.h"
#include "shell/DudidirApp.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr QSize screenSize(1600, 1000);

// An X server of the test's own (Xvfb), on a display number it chooses itself, with a black root window.
class XServer {
public:
    ~XServer() {
        m_process.terminate();
        m_process.waitForFinished(10'000);
    }

    // Starts the server and returns its display (":N"); empty when it did not start.
    QString start() {
        // Xvfb writes the display number it took to the descriptor named, here its output.
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-br")});
        if (!m_process.waitForStarted(10'000))
            return {};
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30'000))
                return {};
        }
        bool ok = false;
        const int number = m_process.readLine().trimmed().toInt(&ok);
        return ok ? QStringLiteral(":%1").arg(number) : QString();
    }

private:
    QProcess m_process;
};

// What the X server's screen shows now.
QImage screen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of the screen that a window covers: everything that is not the black root window.
QRect covered(const QImage &image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xffffff) != 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Whether two pictures of one screen look alike: compared at an eighth of their size, so that the edges of
// text (which each renderer smooths in its own way) do not count, nearly every point must match.
bool alike(const QImage &one, const QImage &other) {
    const QSize small = one.size() / 8;
    const QImage a = one.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = other.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
                std::abs(qBlue(p) - qBlue(q)) > 40)
                ++differing;
        }
    }
    return differing <= small.width() * small.height() / 50;
}

// The right half of the sign-in screen, where every way in is; the artwork on the left moves.
QImage waysIn(const QImage &window) {
    return window.copy(window.width() / 2, 0, window.width() - window.width() / 2, window.height());
}

} // namespace

// The real window on an X server, as on a desktop: the program itself starts there without a word on its
// error output, shows the sign-in screen when nobody is signed in, as a screenshot of the server's screen
// shows, hands a second start over to that window, and ends at a request to end the process.
class TstAppXvfb : public QObject {
    Q_OBJECT

private slots:
    void programShowsTheSignInScreen() {
        // What the sign-in screen looks like, drawn here by the page harness.
        QImage expected;
        {
            StoreHarness harness;
            DudidirStore &store = harness.start({}, false);
            DudidirApp app(store);
            QmlPage page;
            QVERIFY(page.loadWindow(QStringLiteral("Main")));
            QVERIFY(page.find(QStringLiteral("googleButton")));
            expected = page.shot(QStringLiteral("SignInExpected"));
        }
        QTRY_VERIFY(covered(screen()).isEmpty());

        // The program, in a home of its own with nobody signed in.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *folder : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const QString path = home.filePath(QString::fromLatin1(folder));
            QVERIFY(QDir().mkpath(path));
            environment.insert(QString::fromLatin1(folder), path);
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // In the sanitize build, LeakSanitizer cannot tell which library the X platform's software OpenGL
        // driver keeps its memory in, so the program's leak check is off here; its other checks stay on, and
        // the offscreen tests check our own code for leaks.
        if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VORIDEZ_PROGRAM), {});
        QVERIFY2(program.waitForStarted(30'000), qPrintable(program.errorString()));

        // Its window, once it has drawn the ways in and they hold still.
        QImage shown;
        QRect area;
        QImage previous;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                shown = screen();
                area = covered(shown);
                if (area.size() != expected.size())
                    return false;
                const QImage current = waysIn(shown.copy(area));
                const bool still = current == previous;
                previous = current;
                return still;
            }(),
            60'000);
        const QImage window = shown.copy(area);
        QVERIFY(window.save(QmlPage::screenshotFolder() + QStringLiteral("/SignInOnX.png")));
        QVERIFY(alike(waysIn(window), waysIn(expected)));

        // A second start on the same data hands over to the window already open and ends at once.
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(VORIDEZ_PROGRAM), {});
        QVERIFY(second.waitForFinished(30'000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(alike(waysIn(screen().copy(area)), waysIn(expected)));

        // A request to end the process takes the application's own quit path.
        program.terminate();
        QVERIFY(program.waitForFinished(30'000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(errors.isEmpty(), errors.constData());
    }
};

int main(int argc, char *argv[]) {
    // The test's own X server; the application and this test talk to it with the X platform, not offscreen.
    XServer server;
    const QString display = server.start();
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The program, in a home of its own, and the test must draw with one palette: neither takes the theme of
    // the desktop the run comes from (GTK's, or a KDE colour scheme read from the configuration folders),
    // which the two could read differently.
    for (const char *name :
         {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME", "XDG_CURRENT_DESKTOP",
          "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
        qunsetenv(name);
    QGuiApplication app(argc, argv);
    TstAppXvfb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_xvfb.moc"
