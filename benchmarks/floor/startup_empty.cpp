// The floor of the start-up benchmark: a minimal Qt Quick program (Qt Quick and nothing else) that shows an
// empty window of the application's size and reports its first frame.

#include "FirstFrame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\nWindow { width: 1440; height: 940; visible: true }\n");
    if (const int failed = FirstFrame::report(qobject_cast<QQuickWindow *>(engine.rootObjects().value(0))))
        return failed;
    return QGuiApplication::exec();
}
