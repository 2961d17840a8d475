#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Whether the desktop opens and saves files in dialogs of its own: the platform theme Qt loaded for this
// desktop (the GTK theme, the desktop portal) gives one. Where it gives none, the application shows its own
// file dialog, not Qt Quick's stand-in.
class DesktopDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool native READ native CONSTANT)

public:
    using QObject::QObject;

    // Asked once: the platform theme does not change while the application runs.
    static bool native();
};
