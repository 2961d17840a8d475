#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include "platform/WebSignInSession.h"
#include "store/DudidirStore.h"

int main(int argc, char *argv[]) {
    // The web engine and the sign-in callback scheme must be set up before the application object exists.
    WebSignInSession::prepareApplication();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ORV Voridez"));
    QGuiApplication::setOrganizationName(QStringLiteral("ORV"));

    // The one store, restored from the last session; QML reaches it as the singleton DudidirStore. It
    // outlives the engine.
    DudidirStore store(DudidirStore::Dependencies{}, true);
    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Voridez/qml/Main.qml")));
    return app.exec();
}
