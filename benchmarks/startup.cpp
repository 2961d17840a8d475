// Starts the application on a restored workspace of 1,000 people and 300 takes, and on one of 10,000 people
// and 3,000 takes, and measures the time from the start of its process until the window has shown its first
// frame of the workspace; in the same run, the same time for a minimal Qt Quick program that shows an empty
// window of the same size, and for the least window the application can show (startup_empty --menu-bar: Qt
// Quick Controls' application window in the application's style, with the File and Help menus in its menu
// bar and nothing else), which is the floor the workspace is held to. Every program is a fresh process,
// timed on the monotonic clock from just before this program starts it, so that loading its libraries
// counts; runs alternate so that all of them see the same machine. Each program reports its peak resident
// memory until its first frame too. Every figure is the median of its runs.
//
// The application's process is this program again ("--workspace"): it starts as the application's main()
// does (BenchmarkApp), differing only in its keyring, which holds the items this program left for it in a
// file instead of the desktop's Secret Service.
//
// usage: startup [runs, default 7]
// The last lines are `startup_vs_empty X.XX` (1,000 people / empty window), `startup_10k_vs_1k X.XX` and
// `startup_vs_floor X.XX` (1,000 people / menu-bar window).

#include "BenchmarkApp.h"
#include "BenchmarkDay.h"
#include "FirstFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A workspace this program left for the application: its data folder and its keyring file.
struct LeftWorkspace {
    QString dataFolder;
    QString secretsFile;
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// One start of a program: the milliseconds from just before it was started until its first frame, and its
// peak resident memory until then in MiB.
struct Start {
    double milliseconds;
    double peakMegabytes;
};

Start start(const QString &program, const QStringList &arguments, const QString &dataFolder = {}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!dataFolder.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
        child.setProcessEnvironment(environment);
    }
    const qint64 started = FirstFrame::now();
    child.start(program, arguments);
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        qFatal("the start of %s failed", qPrintable(program));
    const QList<QByteArray> reported = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    bool shownRead = false;
    bool peakRead = false;
    const qint64 shown = reported.value(0).toLongLong(&shownRead);
    const qint64 peak = reported.value(1).toLongLong(&peakRead);
    if (!shownRead || !peakRead)
        qFatal("%s reported no first frame", qPrintable(program));
    return {double(shown - started) / 1e6, double(peak) / (1 << 20)};
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--workspace") == 0)
        return BenchmarkApp::run(
            argc, argv, QString::fromLocal8Bit(argv[2]),
            [](QQuickWindow *window, DudidirStore &) { return FirstFrame::report(window); });

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString program = QCoreApplication::applicationFilePath();
    const QString emptyProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_empty");
    if (!QFile::exists(emptyProgram))
        qFatal("%s is missing", qPrintable(emptyProgram));

    const QTemporaryDir data;
    const auto leave = [&data](int people, int takes) {
        const QString folder = data.filePath(QString::number(people));
        return LeftWorkspace{folder, BenchmarkDay::leave(folder, people, takes)};
    };
    const LeftWorkspace thousand = leave(1000, 300);
    const LeftWorkspace tenThousand = leave(10000, 3000);

    // Each program's times, then its peak memory.
    QList<double> times[4];
    QList<double> peaks[4];
    const auto record = [&](int program, const Start &one) {
        times[program].append(one.milliseconds);
        peaks[program].append(one.peakMegabytes);
    };
    for (int run = 0; run < runs; ++run) {
        record(0, start(emptyProgram, {}));
        record(1, start(emptyProgram, {QStringLiteral("--menu-bar")}));
        record(2, start(program, {QStringLiteral("--workspace"), thousand.secretsFile}, thousand.dataFolder));
        record(3, start(program, {QStringLiteral("--workspace"), tenThousand.secretsFile},
                        tenThousand.dataFolder));
    }
    const double emptyMs = median(times[0]);
    const double menuBarMs = median(times[1]);
    const double workspaceMs = median(times[2]);
    const double largeMs = median(times[3]);
    std::printf("platform %s, %d runs each, from process start\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"))), runs);
    std::printf("empty window first frame %.1f ms, peak memory %.0f MiB\n", emptyMs, median(peaks[0]));
    std::printf("menu-bar window first frame %.1f ms (%.2f of the empty window), peak memory %.0f MiB\n",
                menuBarMs, menuBarMs / emptyMs, median(peaks[1]));
    std::printf("workspace of 1,000 people and 300 takes first frame %.1f ms, peak memory %.0f MiB\n",
                workspaceMs, median(peaks[2]));
    std::printf("workspace of 10,000 people and 3,000 takes first frame %.1f ms, peak memory %.0f MiB\n",
                largeMs, median(peaks[3]));
    std::printf("startup_vs_empty %.2f\n", workspaceMs / emptyMs);
    std::printf("startup_10k_vs_1k %.2f\n", largeMs / workspaceMs);
    std::printf("startup_vs_floor %.2f\n", workspaceMs / menuBarMs);
    return 0;
}
