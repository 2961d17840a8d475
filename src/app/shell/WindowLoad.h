#pragma once

#include <QFuture>
#include <QList>
#include <QPointer>
#include <QSize>

#include <memory>

class QQmlApplicationEngine;
class QQmlComponent;
class QQuickWindow;

// The window's QML engine, which starts reading and compiling the window's QML on the engine's loader thread
// as soon as it exists: made before the store restores the workspace, that work overlaps the restore instead
// of following it. Besides the window it reads the faces a restored workspace shows first (the workspace
// frame and the Today page) and, on worker threads, the logo and the fonts (the headlines' serif added, the
// font database filled); any other face is read when it is first shown.
class DudidirStore;

class WindowLoad final {
public:
    // The size the logo is drawn at as the window opens (the sidebar's mark, 48 wide, at twice its size): it
    // is scaled to it on a worker thread.
    static const QSize openingMark;

    // Needs the application object and the application's look (DudidirApp::configure()).
    WindowLoad();
    ~WindowLoad();
    WindowLoad(const WindowLoad &) = delete;
    WindowLoad &operator=(const WindowLoad &) = delete;

    // Waits for the loader thread to finish reading the window, answering meanwhile what it asks of this
    // thread: it has each module it imports started here, and waits for that. The workspace saved last is
    // read on a thread of its own meanwhile, and `store` reopens it once both are done.
    void read(DudidirStore &store);
    // Finishes reading the window's QML, waiting for the loader thread where it is still at work, and makes
    // the window; none when it cannot be made (QML has said why). The window reads the store and the
    // application object, which must exist by now.
    QQuickWindow *createWindow();

    // The window and the engine go away; the store may go after this.
    void close();

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Reading ahead; kept until the window is made, so that the engine keeps what they compiled.
    QList<QQmlComponent *> m_reading;
    QPointer<QObject> m_window;
    // Reading on worker threads, waited for before the engine goes.
    QList<QFuture<void>> m_workers;
    // The one of them that adds the fonts and reads the font database.
    QFuture<void> m_fonts;
};
