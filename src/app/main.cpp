#include "shell/DudidirApp.h"
#include "shell/WindowLoad.h"
#include "store/DudidirStore.h"

#include <QGuiApplication>

int main(int argc, char *argv[]) {
    DudidirApp::prepareProcess();
    QGuiApplication app(argc, argv);
    DudidirApp::configure();
    // The window's QML is read on the engine's own thread while the store restores the workspace.
    WindowLoad window;
    // The one store, restored from the last session; QML reaches it as the singleton DudidirStore. It
    // outlives the engine and the application object.
    DudidirStore store(DudidirStore::Dependencies{}, true);
    DudidirApp voridez(store);
    return voridez.run(window);
}
