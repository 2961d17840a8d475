#include "shell/DudidirApp.h"
#include "shell/SingleInstance.h"
#include "shell/WindowLoad.h"
#include "store/DudidirStore.h"

#include <QGuiApplication>

int main(int argc, char *argv[]) {
    DudidirApp::prepareProcess();
    QGuiApplication app(argc, argv);
    // A second start hands over to the window already open.
    SingleInstance instance;
    if (!instance.claim())
        return 0;
    DudidirApp::configure();
    // The window's QML is read on the engine's own thread.
    WindowLoad window;
    // The one store, reopening the last session; QML reaches it as the singleton DudidirStore. It outlives
    // the engine and the application object.
    DudidirStore store(DudidirStore::Dependencies{}, false);
    window.read(store);
    DudidirApp voridez(store);
    QObject::connect(&instance, &SingleInstance::activationRequested, &voridez, &DudidirApp::bringToFront);
    return voridez.run(window);
}
