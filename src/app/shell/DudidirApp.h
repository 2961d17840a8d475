#pragma once

#include <QString>

class QQmlEngine;

// The application: its identity on the desktop, its look, and the one window.
class DudidirApp {
public:
    static inline const QString name = QStringLiteral("ORV Voridez");
    static inline const QString organization = QStringLiteral("ORV");
    // The desktop entry and the application icon carry this name.
    static const QString desktopId;
    // The version ("0.1.0") and build number of this build, as text.
    static const QString version;
    static const QString build;

    // What must happen before the application object exists: the web engine and the sign-in callback scheme.
    static void prepareProcess();
    // Names, version, desktop file name and icon of the application, and its look.
    static void configure();
    // The look alone, also used by page tests: the controls' style, the Inter font, the icon theme.
    static void configureLook();
    // What every engine of this application needs: the module's import path and the image providers.
    static void prepareEngine(QQmlEngine &engine);

    // Opens the window and runs until the application quits; the process's exit code.
    int run();
};
