// Starts the application on a restored workspace of 1,000 people and 300 takes and measures the time until
// the window shows its first frame of the workspace; in the same run, the time until an empty Qt Quick window
// of the same size shows its first frame. Each start is a fresh process (this program again, with "--child"),
// both timed from just before the application object is made, and runs alternate so that both see the same
// machine. Every figure is the median of its runs.
//
// usage: startup [runs, default 7]
// The last line is `startup_vs_empty X.XX` (workspace start / empty window start).

#include "Clock.h"
#include "Secrets.h"
#include "SecretsBackend.h"
#include "Vault.h"
#include "Workspace.h"
#include "shell/DudidirApp.h"
#include "store/DudidirStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int people = 1000;
constexpr int takes = 300;
const QString owner = QStringLiteral("benchmark-owner");

// The keyring of one child process: the vault key and the active owner live only as long as it does.
class ProcessSecrets : public SecretsBackend {
public:
    void store(const QString &service, const QString &account, const QByteArray &value) override {
        m_items.insert(service + QLatin1Char('\n') + account, value);
    }
    std::optional<QByteArray> lookup(const QString &service, const QString &account) override {
        const auto found = m_items.constFind(service + QLatin1Char('\n') + account);
        return found == m_items.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    void erase(const QString &service, const QString &account) override {
        m_items.remove(service + QLatin1Char('\n') + account);
    }

private:
    QHash<QString, QByteArray> m_items;
};

// What an earlier run on this machine left: a verified workspace of one production with one day of 1,000
// people and 300 takes, sealed in the owner's vault, and the owner as the one signed in last.
void leaveRestorableWorkspace() {
    const double now = Clock::now();
    Workspace workspace(owner, false, now);
    workspace.productions.append(Production(QStringLiteral("p-1"), QStringLiteral("The Long Winter"),
                                            QStringLiteral("Northlight Theatre"), true));
    const QString date = Workspace::dateKey(now);
    QList<Person> roster;
    roster.reserve(people);
    for (int i = 0; i < people; ++i) {
        Person person(QStringLiteral("a-%1").arg(i), QStringLiteral("Talent"),
                      QStringLiteral("Number %1").arg(i), QStringLiteral("Role %1").arg(i % 24));
        person.location = QStringLiteral("Studio B");
        roster.append(person);
    }
    workspace.days.append(SessionDay(QStringLiteral("p-1"), date, roster, now, people));
    for (int i = 0; i < takes; ++i) {
        const QString id = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        workspace.takes.append(Take(id, QStringLiteral("p-1"), QStringLiteral("a-%1").arg(i * 3),
                                    QStringLiteral("Talent Number %1").arg(i * 3), QStringLiteral("Lead"), 1,
                                    42.5, QStringLiteral("dudidir-%1.mov").arg(id), id));
    }
    Vault(owner).save(workspace);
    Secrets::write(owner.toUtf8(), QStringLiteral("active-owner"));
}

// Waits for the first frame of the window and reports the time since `timer` started, in milliseconds.
int reportFirstFrame(QQuickWindow *window, const QElapsedTimer &timer) {
    if (!window) {
        std::fprintf(stderr, "startup: no window\n");
        return 1;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&timer] {
            std::printf("%.3f\n", double(timer.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        },
        Qt::SingleShotConnection);
    QTimer::singleShot(60'000, [] { QCoreApplication::exit(2); });
    return QGuiApplication::exec();
}

int emptyWindow(int argc, char **argv) {
    QElapsedTimer timer;
    timer.start();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1440; height: 940; visible: true }\n");
    return reportFirstFrame(qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)), timer);
}

int workspaceWindow(int argc, char **argv) {
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    Secrets::setBackend(std::make_shared<ProcessSecrets>());
    leaveRestorableWorkspace();

    // From here on, what the application does when it starts.
    QElapsedTimer timer;
    timer.start();
    DudidirApp::prepareProcess();
    QGuiApplication app(argc, argv);
    DudidirApp::configure();
    DudidirStore store(DudidirStore::Dependencies{}, true);
    if (!store.hasWorkspace()) {
        std::fprintf(stderr, "startup: the workspace did not open\n");
        return 1;
    }
    DudidirApp voridez(store);
    QQmlApplicationEngine engine;
    DudidirApp::prepareEngine(engine);
    engine.loadData("import Voridez\nMain {}\n");
    return reportFirstFrame(qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)), timer);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// One start of this program as a child in `mode`; its time to the first frame in milliseconds.
double start(const QString &program, const QString &mode) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {QStringLiteral("--child"), mode});
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        qFatal("the %s start failed", qPrintable(mode));
    bool ok = false;
    const double milliseconds = child.readAllStandardOutput().trimmed().split('\n').last().toDouble(&ok);
    if (!ok)
        qFatal("the %s start reported no time", qPrintable(mode));
    return milliseconds;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "empty") == 0)
            return emptyWindow(argc, argv);
        return workspaceWindow(argc, argv);
    }

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString program = QCoreApplication::applicationFilePath();
    QList<double> empty;
    QList<double> workspace;
    for (int run = 0; run < runs; ++run) {
        empty.append(start(program, QStringLiteral("empty")));
        workspace.append(start(program, QStringLiteral("workspace")));
    }
    const double emptyMs = median(empty);
    const double workspaceMs = median(workspace);
    std::printf("platform %s, %d people, %d takes, %d runs each\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"))), people,
                takes, runs);
    std::printf("empty window first frame %.1f ms\n", emptyMs);
    std::printf("workspace first frame %.1f ms\n", workspaceMs);
    std::printf("startup_vs_empty %.2f\n", workspaceMs / emptyMs);
    return 0;
}
