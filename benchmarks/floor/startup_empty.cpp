// The floors of the start-up benchmark: a minimal Qt Quick program (Qt Quick alone; the style linked for the
// second floor stays unused) that shows an empty window of the application's size and reports its first
// frame; with --menu-bar, the window is instead Qt Quick Controls' application window in the application's
// style with a File and a Help menu in its menu bar, and nothing else: the least window the application can
// show.

#include "FirstFrame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstring>

int main(int argc, char **argv) {
    const bool menuBar = argc == 2 && std::strcmp(argv[1], "--menu-bar") == 0;
    QGuiApplication app(argc, argv);
    if (menuBar)
        QQuickStyle::setStyle(QStringLiteral("Voridez.Style"));
    QQmlApplicationEngine engine;
    // Where the style's module lies in the resources.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.loadData(menuBar
                        ? "import QtQuick\nimport QtQuick.Controls\n"
                          "ApplicationWindow { width: 1440; height: 940; visible: true\n"
                          "    menuBar: MenuBar { Menu { title: \"&File\" } Menu { title: \"&Help\" } } }\n"
                        : "import QtQuick\nWindow { width: 1440; height: 940; visible: true }\n");
    if (const int failed = FirstFrame::report(qobject_cast<QQuickWindow *>(engine.rootObjects().value(0))))
        return failed;
    return QGuiApplication::exec();
}
