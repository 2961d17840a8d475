/*
 * Runs the real application inside a benchmark's process with a file-backed keyring. The keyring
 * is installed first, then the application object, the store and the loop are made in that order,
 * and the caller's function is hooked to the window's opening. Everything lives on the stack of
 * one blocking call, so the callbacks can hold references to it.
 */
#include "BenchmarkApp.h"

#include "FileSecrets.h"
#include "Secrets.h"
#include "shell/DudidirApp.h"
#include "shell/WindowLoad.h"
#include "store/DudidirStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

int BenchmarkApp::run(int argc, char **argv, const QString &secretsFile,
                      const std::function<int(QQuickWindow *window, DudidirStore &store)> &opened) {
    return run(argc, argv, secretsFile, {}, {}, opened);
}

int BenchmarkApp::run(int argc, char **argv, const QString &secretsFile,
                      const std::function<DudidirStore::Dependencies()> &prepare, AccessLoop::Tick tick,
                      const std::function<int(QQuickWindow *window, DudidirStore &store)> &opened) {
    // The backend has to be in place before the store reads the workspace, which needs the
    // keyring's items.
    auto secrets = std::make_shared<FileSecrets>();
    secrets->load(secretsFile);
    Secrets::setBackend(secrets);

    DudidirApp::prepareProcess();
    QGuiApplication app(argc, argv);
    DudidirApp::configure();
    WindowLoad windowLoad;
    DudidirStore store(prepare ? prepare() : DudidirStore::Dependencies{}, false);
    windowLoad.read(store);
    if (!store.hasWorkspace()) {
        std::fprintf(stderr, "benchmark: the workspace did not open\n");
        return 1;
    }
    DudidirApp voridez(store, std::move(tick));
    int failed = 0;
    QObject::connect(&voridez, &DudidirApp::windowOpened, &voridez,
                     [&](QQuickWindow *window) { failed = opened(window, store); });
    const int exitCode = voridez.run(windowLoad);
    // A code from `opened` takes precedence over the loop's own.
    return failed ? failed : exitCode;
}

int BenchmarkApp::measureOnce(int argc, char **argv, const QString &secretsFile,
                              const std::function<void(QQuickWindow *window, DudidirStore &store)> &measure) {
    return run(argc, argv, secretsFile, [&measure](QQuickWindow *window, DudidirStore &store) {
        // With a threaded render loop frameSwapped comes from the render thread; the queued
        // connection runs `measure` on the window's thread instead. Single shot limits it to the
        // first frame, as later frames would start it again.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [window, &store, &measure] {
                measure(window, store);
                QCoreApplication::exit(0);
            },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return 0;
    });
}
