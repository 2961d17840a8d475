#include "shell/DudidirApp.h"
#include "shell/WindowLoad.h"
#include "store/DudidirStore.h"

#include <QGuiApplication>

int main(int argc, char *argv[]) {
    DudidirApp::prepareProcess();
    QGuiApplication app(argc, argv);
    DudidirApp::configure();
    // The window's QML is read on the engine's own thread.
    WindowLoad window;
    // The workspace saved last is read on a thread of its own meanwhile: this one answers the loader thread.
    std::future<SavedWorkspace> saved = DudidirStore::readSavedAside();
    // The one store, reopening the last session; QML reaches it as the singleton DudidirStore. It outlives
    // the engine and the application object.
    DudidirStore store(DudidirStore::Dependencies{}, false);
    window.read();
    store.reopen(saved.get());
    DudidirApp voridez(store);
    return voridez.run(window);
}
