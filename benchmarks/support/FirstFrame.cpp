/*
 * Installs two competing exits from the event loop, a handler for the window's first swapped frame
 * and a one-minute timer, so whichever comes first sets the exit code once the caller runs the
 * loop.
 */
#include "FirstFrame.h"

#include "PeakMemory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>

qint64 FirstFrame::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int FirstFrame::report(QQuickWindow *window) {
    if (!window) {
        std::fprintf(stderr, "startup: no window\n");
        return 1;
    }
    // Swapped on the render thread where there is one: the time is taken there, the exit is queued.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            const qint64 shown = now();
            std::printf("%lld %lld\n", static_cast<long long>(shown),
                        static_cast<long long>(PeakMemory::peak()));
            // Stdout is fully buffered when it is a pipe, so the line is pushed out before the
            // exit is asked for.
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(2); });
    return 0;
}
