#include "DudidirApp.h"

#include "BrandImageProvider.h"
#include "SymbolIcons.h"
#include "SymbolImageProvider.h"
#include "platform/WebSignInSession.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

const QString DudidirApp::desktopId = QStringLiteral(VORIDEZ_DESKTOP_ID);
const QString DudidirApp::version = QStringLiteral(VORIDEZ_VERSION);
const QString DudidirApp::build = QStringLiteral(VORIDEZ_BUILD);

namespace {
// Design sizes are logical pixels; this is the text size of ordinary labels.
constexpr int bodyPixels = 13;
} // namespace

void DudidirApp::prepareProcess() {
    WebSignInSession::prepareApplication();
}

void DudidirApp::configure() {
    QGuiApplication::setApplicationName(name);
    QGuiApplication::setApplicationDisplayName(name);
    QGuiApplication::setOrganizationName(organization);
    QGuiApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(desktopId);
    // The installed icon follows the desktop's theme; the copy in the resources stands in when the
    // application runs from its build folder.
    QGuiApplication::setWindowIcon(QIcon::fromTheme(desktopId, QIcon(QStringLiteral(":/brand/Voridez.png"))));
    configureLook();
}

void DudidirApp::configureLook() {
    // Fusion is drawn from the desktop's palette, so light and dark follow the desktop.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(bodyPixels);
    QGuiApplication::setFont(font);
    SymbolIcons::useDesktopTheme();
}

void DudidirApp::prepareEngine(QQmlEngine &engine) {
    // Where the module's own files lie in the resources.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(SymbolImageProvider::id, new SymbolImageProvider);
    engine.addImageProvider(BrandImageProvider::id, new BrandImageProvider);
}

int DudidirApp::run() {
    QQmlApplicationEngine engine;
    prepareEngine(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &engine, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.loadData("import Voridez\nMain {}\n", QUrl(QStringLiteral("qrc:/voridez/main.qml")));
    return QGuiApplication::exec();
}
