#pragma once

#include <QString>

#include <functional>

class DudidirStore;
class QQuickWindow;

// The application as its main() starts it, with the same libraries, store and camera, on the keyring a
// benchmark left in a file (FileSecrets) instead of the desktop's Secret Service.
namespace BenchmarkApp {

// Starts the application and runs it until it quits. `opened` gets the window as soon as it exists, before
// anything of it has been drawn; a non-zero return ends the start with that code. The process's exit code;
// 1 when the saved workspace did not open.
int run(int argc, char **argv, const QString &secretsFile,
        const std::function<int(QQuickWindow *window, DudidirStore &store)> &opened);

} // namespace BenchmarkApp
