#pragma once

#include "AccessLoop.h"
#include "DudidirAppDelegate.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DudidirStore;
class QJSEngine;
class WindowLoad;
class QQmlEngine;

// The application: its identity on the desktop, its look, the one window with its menu commands, the
// access and room loop while the window's content is shown, and the one quit path that closing the window,
// Ctrl+Q, a request to end the process and the end of the desktop session all take. QML reaches it as the
// singleton DudidirApp.
class DudidirApp final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static inline const QString name = QStringLiteral("ORV Voridez");
    static inline const QString organization = QStringLiteral("ORV");
    // The desktop entry and the application icon carry this name.
    static const QString desktopId;
    // The version ("0.1.0") and build number of this build, as text.
    static const QString version;
    static const QString build;

    // What must happen before the application object exists: what the web engine needs of the process.
    static void prepareProcess();
    // Names, version, desktop file name and icon of the application, and its look.
    static void configure();
    // The Qt Quick Controls style of the application's controls: the module Voridez.Style.
    static const QString style;

    // The look alone, also used by page tests: the controls' style, the Inter font, Return and Enter on
    // buttons, and scrolled views that follow the keyboard.
    static void configureLook();
    // Adds the headlines' display serif to the fonts; later calls do nothing. Safe on any thread; the
    // window's load (WindowLoad) does it on a worker thread, where it also fills the font database.
    static void addDisplayFonts();
    // What every engine of this application needs: the module's import path and the image providers.
    static void prepareEngine(QQmlEngine &engine);

    // The application around the one store, which outlives it. `tick` is the loop's live-room tick; by
    // default the store's own.
    explicit DudidirApp(DudidirStore &store, AccessLoop::Tick tick = {}, QObject *parent = nullptr);
    ~DudidirApp() override;

    // The application made by C++, for the QML engine.
    static DudidirApp *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    DudidirAppDelegate &delegate() { return m_delegate; }
    AccessLoop &loop() { return m_loop; }
    bool quitPending() const { return m_quitPending; }

    // The window's content is shown: the delegate gets the store, the loop starts.
    Q_INVOKABLE void contentShown();
    // The window's content goes away: the loop ends, a waiting passkey prompt is cancelled and the reader's
    // window closed.
    Q_INVOKABLE void contentHidden();
    // The window was closed: its content goes away and, as it was the last window, the application quits.
    Q_INVOKABLE void windowClosed();
    // The one quit path: asks the delegate, then terminates at once or once a take in progress is saved.
    Q_INVOKABLE void quit();

    // Opens the window that `window` has been reading and runs until the application quits; the process's
    // exit code. The window goes away before this returns.
    int run(WindowLoad &window);
    // Shows the window in front of the others and asks for the keyboard, as a second start of the program
    // does instead of opening a window of its own; nothing before the window is open.
    void bringToFront();

signals:
    // The window exists and is about to be shown; nothing of it has been drawn yet.
    void windowOpened(QQuickWindow *window);
    // The quit goes on: the application ends its event loop.
    void terminating();

private:
    DudidirStore &m_store;
    DudidirAppDelegate m_delegate;
    AccessLoop m_loop;
    bool m_quitPending = false;
    QPointer<QQuickWindow> m_window;
};
