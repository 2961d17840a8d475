#pragma once

#include "shell/AccessLoop.h"
#include "store/DudidirStore.h"

#include <QString>

#include <functional>

class QQuickWindow;

// The application as its main() starts it, with the same libraries, store and camera, on the keyring a
// benchmark left in a file (FileSecrets) instead of the desktop's Secret Service.
namespace BenchmarkApp {

// Starts the application and runs it until it quits. `opened` gets the window as soon as it exists, before
// anything of it has been drawn; a non-zero return ends the start with that code. The process's exit code;
// 1 when the saved workspace did not open.
int run(int argc, char **argv, const QString &secretsFile,
        const std::function<int(QQuickWindow *window, DudidirStore &store)> &opened);
// The same with the store's dependencies that `prepare` makes once the application object exists (a transport
// to a fake service), and `tick` as the loop's live-room tick instead of the store's.
int run(int argc, char **argv, const QString &secretsFile,
        const std::function<DudidirStore::Dependencies()> &prepare, AccessLoop::Tick tick,
        const std::function<int(QQuickWindow *window, DudidirStore &store)> &opened);

// Starts the application and, once its window has shown its first frame, runs `measure` in it and quits with
// 0.
int measureOnce(int argc, char **argv, const QString &secretsFile,
                const std::function<void(QQuickWindow *window, DudidirStore &store)> &measure);

} // namespace BenchmarkApp
