#include "RealProgram.h"

#include "QmlPage.h"
#include "StoreHarness.h"
#include "XScreen.h"
#include "XServer.h"
#include "shell/DudidirApp.h"
#include "views/RootViewLogic.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

#include <cstdio>

namespace RealProgram {

int onX(int argc, char *argv[], const std::function<int()> &tests) {
    XServer server(QSize(1600, 1000));
    const QString display = server.start();
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    for (const char *name :
         {"WAYLAND_DISPLAY", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME", "XDG_CURRENT_DESKTOP",
          "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
        qunsetenv(name);
    QGuiApplication app(argc, argv);
    return tests();
}

QProcessEnvironment environment(const QString &home, const QString &platform) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home + QLatin1Char('/') + QString::fromLatin1(folder);
        if (!QDir().mkpath(path))
            return {};
        environment.insert(QString::fromLatin1(folder), path);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    // In the sanitize build, LeakSanitizer cannot tell which library a platform's software OpenGL driver
    // keeps its memory in, so the program's leak check is off here; its other checks stay on, and the
    // offscreen tests check our own code for leaks.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                                               QStringLiteral(":detect_leaks=0"));
    return environment;
}

QImage signInScreen(const QString &name, QSize size) {
    StoreHarness harness;
    DudidirStore &store = harness.start({}, false);
    DudidirApp app(store);
    QmlPage page(size.isEmpty() ? RootViewLogic::usualSize() : size);
    if (!page.loadWindow(QStringLiteral("Main")) || !page.find(QStringLiteral("googleButton")))
        return {};
    return page.shot(name);
}

QString showsSignIn(const QString &path, const QProcessEnvironment &environment, const QImage &expected,
                    const QString &shot, const std::function<QImage()> &screen) {
    const std::function<QImage()> look = screen ? screen : XScreen::shown;
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(path, {});
    if (!program.waitForStarted(30'000))
        return program.errorString();

    // Its window, once it has drawn the ways in and they hold still.
    QImage window;
    QImage previous;
    const bool shown = QTest::qWaitFor(
        [&] {
            const QImage shown = look();
            const QRect area = XScreen::covered(shown);
            if (area.size() != expected.size())
                return false;
            window = shown.copy(area);
            const QImage current = XScreen::waysIn(window);
            const bool still = current == previous;
            previous = current;
            return still;
        },
        60'000);
    QByteArray errors = program.readAllStandardError();
    if (!shown)
        return QStringLiteral("The sign-in screen did not come. ") + QString::fromUtf8(errors);
    if (!window.save(QmlPage::screenshotFolder() + QLatin1Char('/') + shot + QStringLiteral(".png")))
        return QStringLiteral("Could not save the window's picture.");
    if (!XScreen::alike(XScreen::waysIn(window), XScreen::waysIn(expected)))
        return QStringLiteral("The window does not look like the sign-in screen: see %1.png.").arg(shot);

    // A second start on the same data hands over to the window already open and ends at once, without a
    // word; the first goes on.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(path, {});
    if (!second.waitForFinished(30'000))
        return QStringLiteral("A second start did not end.");
    const QByteArray secondErrors = second.readAllStandardError();
    if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0 || !secondErrors.isEmpty())
        return QStringLiteral("A second start ended with status %1: %2")
            .arg(second.exitCode())
            .arg(QString::fromUtf8(secondErrors));
    if (program.state() != QProcess::Running)
        return QStringLiteral("The program ended when a second one started.");

    // A request to end the process takes the application's own quit path.
    program.terminate();
    const bool ended = program.waitForFinished(30'000);
    errors += program.readAllStandardError();
    if (!ended)
        return QStringLiteral("The program did not end.");
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return QStringLiteral("The program ended with status %1.").arg(program.exitCode());
    return QString::fromUtf8(errors);
}

} // namespace RealProgram
