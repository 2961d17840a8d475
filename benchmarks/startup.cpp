// Starts the application on a restored workspace of 1,000 people and 300 takes and measures the time from the
// start of its process until the window has shown its first frame of the workspace; in the same run, the same
// time for a minimal Qt Quick program that shows an empty window of the same size (startup_empty, beside this
// program, which links Qt Quick and nothing else). Both are fresh processes, timed on the monotonic clock
// from just before this program starts them, so that loading their libraries counts; runs alternate so that
// both see the same machine. Every figure is the median of its runs.
//
// For reference it also times the least window the application can show (startup_empty --menu-bar: Qt Quick
// Controls' application window in the application's style, with the File and Help menus in its menu bar and
// nothing else), as a share of the empty window: how much of the ratio the toolkit's own window takes before
// any of the workspace is drawn.
//
// The application's process is this program again ("--workspace"): it starts as the application's main()
// does, with the same libraries and the same camera, and differs only in its keyring, which holds the items
// this program left for it in a file instead of the desktop's Secret Service.
//
// usage: startup [runs, default 7]
// The last line is `startup_vs_empty X.XX` (workspace start / empty window start).

#include "Clock.h"
#include "FirstFrame.h"
#include "Secrets.h"
#include "SecretsBackend.h"
#include "Vault.h"
#include "Workspace.h"
#include "shell/DudidirApp.h"
#include "store/DudidirStore.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int people = 1000;
constexpr int takes = 300;
const QString owner = QStringLiteral("benchmark-owner");

// A keyring that lives in memory and can be handed to another process as a file.
class FileSecrets : public SecretsBackend {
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

    void save(const QString &path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        QDataStream out(&file);
        out << m_items;
    }
    void load(const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        QDataStream in(&file);
        in >> m_items;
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

// The application's start, as its main() does it, on the keyring in `secretsFile`.
int workspaceWindow(int argc, char **argv, const QString &secretsFile) {
    auto secrets = std::make_shared<FileSecrets>();
    secrets->load(secretsFile);
    Secrets::setBackend(secrets);

    DudidirApp::prepareProcess();
    QGuiApplication app(argc, argv);
    DudidirApp::configure();
    DudidirStore store(DudidirStore::Dependencies{}, true);
    if (!store.hasWorkspace()) {
        std::fprintf(stderr, "startup: the workspace did not open\n");
        return 1;
    }
    DudidirApp voridez(store);
    int failed = 0;
    QObject::connect(&voridez, &DudidirApp::windowOpened, &voridez,
                     [&failed](QQuickWindow *window) { failed = FirstFrame::report(window); });
    const int exitCode = voridez.run();
    return failed ? failed : exitCode;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// One start of `program`: the milliseconds from just before it was started until its first frame.
double start(const QString &program, const QStringList &arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = FirstFrame::now();
    child.start(program, arguments);
    if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        qFatal("the start of %s failed", qPrintable(program));
    bool ok = false;
    const qint64 shown = child.readAllStandardOutput().trimmed().split('\n').last().toLongLong(&ok);
    if (!ok)
        qFatal("%s reported no first frame", qPrintable(program));
    return double(shown - started) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--workspace") == 0)
        return workspaceWindow(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    const QString program = QCoreApplication::applicationFilePath();
    const QString emptyProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/startup_empty");
    if (!QFile::exists(emptyProgram))
        qFatal("%s is missing", qPrintable(emptyProgram));

    // The workspace's data folder, which the children inherit, and its keyring as a file.
    const QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    auto secrets = std::make_shared<FileSecrets>();
    Secrets::setBackend(secrets);
    leaveRestorableWorkspace();
    const QString secretsFile = data.filePath(QStringLiteral("keyring"));
    secrets->save(secretsFile);

    QList<double> empty;
    QList<double> menuBar;
    QList<double> workspace;
    for (int run = 0; run < runs; ++run) {
        empty.append(start(emptyProgram, {}));
        menuBar.append(start(emptyProgram, {QStringLiteral("--menu-bar")}));
        workspace.append(start(program, {QStringLiteral("--workspace"), secretsFile}));
    }
    const double emptyMs = median(empty);
    const double menuBarMs = median(menuBar);
    const double workspaceMs = median(workspace);
    std::printf("platform %s, %d people, %d takes, %d runs each, from process start\n",
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"))), people,
                takes, runs);
    std::printf("empty window first frame %.1f ms\n", emptyMs);
    std::printf("menu-bar window first frame %.1f ms (%.2f of the empty window)\n", menuBarMs,
                menuBarMs / emptyMs);
    std::printf("workspace first frame %.1f ms\n", workspaceMs);
    std::printf("startup_vs_empty %.2f\n", workspaceMs / emptyMs);
    return 0;
}
