#include "DudidirApp.h"

#include "BrandImageProvider.h"
#include "ButtonKeys.h"
#include "FocusInSight.h"
#include "PortraitImageProvider.h"
#include "QuitSignals.h"
#include "SymbolImageProvider.h"
#include "WindowLoad.h"
#include "platform/PdfPageProvider.h"
#include "platform/QRImageProvider.h"
#include "platform/WebSignInLibrary.h"
#include "store/DudidirStore.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QJSEngine>
#include <QQuickStyle>
#include <QSessionManager>
#include <QUrl>

const QString DudidirApp::desktopId = QStringLiteral(VORIDEZ_DESKTOP_ID);
const QString DudidirApp::version = QStringLiteral(VORIDEZ_VERSION);
const QString DudidirApp::build = QStringLiteral(VORIDEZ_BUILD);
const QString DudidirApp::style = QStringLiteral("Voridez.Style");

namespace {
// Design sizes are logical pixels; this is the text size of ordinary labels.
constexpr int bodyPixels = 13;
DudidirApp *theApp = nullptr;
} // namespace

void DudidirApp::prepareProcess() {
    WebSignInLibrary::prepareProcess();
}

void DudidirApp::configure() {
    QGuiApplication::setApplicationName(name);
    QGuiApplication::setApplicationDisplayName(name);
    QGuiApplication::setOrganizationName(organization);
    QGuiApplication::setApplicationVersion(version);
    QGuiApplication::setDesktopFileName(desktopId);
    // Closing the window quits through the application's own quit path, which may have to wait for a take.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    configureLook();
}

void DudidirApp::configureLook() {
    // The application's own controls, drawn with the brand's colours and measures over the desktop's light
    // or dark window and field colours.
    QQuickStyle::setStyle(style);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(bodyPixels);
    QGuiApplication::setFont(font);
    ButtonKeys::install();
    FocusInSight::install();
}

void DudidirApp::addDisplayFonts() {
    // The display serif of the headlines (the system's fonts-ebgaramond) is added by file, so that it draws
    // whatever the platform's font configuration holds, the offscreen platform of the page tests too. Adding
    // a font fills the font database from the whole font configuration first, and a second addition after the
    // database was read would make it read everything again: once, before anything else reads it.
    static const bool added = [] {
        const QString serifFolder = QStringLiteral("/usr/share/fonts/opentype/ebgaramond/");
        for (const char *file :
             {"EBGaramond12-Regular.otf", "EBGaramond12-Italic.otf", "EBGaramond12-Bold.otf"})
            QFontDatabase::addApplicationFont(serifFolder + QLatin1String(file));
        return true;
    }();
    Q_UNUSED(added);
}

void DudidirApp::prepareEngine(QQmlEngine &engine) {
    // Where the module's own files lie in the resources.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(SymbolImageProvider::id, new SymbolImageProvider);
    engine.addImageProvider(BrandImageProvider::id, new BrandImageProvider);
    engine.addImageProvider(QRImageProvider::name, new QRImageProvider);
    engine.addImageProvider(PortraitImageProvider::id, new PortraitImageProvider);
    engine.addImageProvider(PdfPageProvider::name, new PdfPageProvider);
}

DudidirApp::DudidirApp(DudidirStore &store, AccessLoop::Tick tick, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_loop(
          store, tick ? std::move(tick) : [&store] { return store.liveRoomTick(); }) {
    theApp = this;
    connect(&m_delegate, &DudidirAppDelegate::mayTerminate, this, &DudidirApp::terminating);
}

DudidirApp::~DudidirApp() {
    if (theApp == this)
        theApp = nullptr;
}

DudidirApp *DudidirApp::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine) {
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    if (theApp)
        QJSEngine::setObjectOwnership(theApp, QJSEngine::CppOwnership);
    return theApp;
}

void DudidirApp::contentShown() {
    m_delegate.setStore(&m_store);
    m_loop.start();
}

void DudidirApp::contentHidden() {
    m_loop.stop();
    m_store.cancelPasskeyPrompt();
    m_store.closeReaderWindow();
}

void DudidirApp::windowClosed() {
    contentHidden();
    quit();
}

void DudidirApp::quit() {
    // A second request while a take is being saved changes nothing: the quit already waits for it.
    if (m_quitPending)
        return;
    if (m_delegate.shouldTerminate() == DudidirAppDelegate::Reply::now) {
        emit terminating();
        return;
    }
    m_quitPending = true;
}

void DudidirApp::bringToFront() {
    if (!m_window)
        return;
    if (m_window->visibility() == QWindow::Minimized || m_window->visibility() == QWindow::Hidden)
        m_window->showNormal();
    m_window->raise();
    m_window->requestActivate();
}

int DudidirApp::run(WindowLoad &window) {
    DudidirAppDelegate::didFinishLaunching();
    QuitSignals endRequests;
    connect(&endRequests, &QuitSignals::received, this, &DudidirApp::quit);
    // The end of the desktop session takes the same path as any other quit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { quit(); });
    connect(this, &DudidirApp::terminating, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QQuickWindow *shown = window.createWindow();
    if (!shown)
        return 1;
    m_window = shown;
    emit windowOpened(shown);
    const int exitCode = QGuiApplication::exec();
    window.close();
    return exitCode;
}
