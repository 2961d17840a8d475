#include "WindowLoad.h"

#include "BrandImages.h"
#include "DudidirApp.h"
#include "WindowFonts.h"
#include "WindowSymbols.h"
#include "store/DudidirStore.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <future>

namespace {

// The module's files lie side by side in its folder of the resources; a face's Loader names them relative to
// the file that holds it, so these are the very addresses it asks for.
QUrl moduleFile(const char *name) {
    return QUrl(QStringLiteral("qrc:/qt/qml/Voridez/") + QLatin1String(name));
}

const char *const mainFile = "Main.qml";

} // namespace

const QSize WindowLoad::openingMark(96, 96);

WindowLoad::WindowLoad()
    : m_engine(std::make_unique<QQmlApplicationEngine>()) {
    DudidirApp::prepareEngine(*m_engine);
    // The desktop's font configuration with the headlines' serif and the application's font family, the logo
    // in both variants (read and scaled) and the glyphs of the symbols the window opens with are read on
    // worker threads too, in the order they are needed: the window's first frame would otherwise read them,
    // on this thread. A use of the logo or a glyph before it is done waits for the read under way or draws it
    // again; the window's faces are loaded once the fonts are in (read).
    m_fonts = QtConcurrent::run([family = QGuiApplication::font().family()] {
        DudidirApp::addDisplayFonts();
        QFontDatabase::styles(family);
    });
    m_workers.append(m_fonts);
    m_workers.append(QtConcurrent::run([] {
        BrandImages::scaled(BrandImages::lightName, openingMark);
        BrandImages::scaled(BrandImages::darkName, openingMark);
    }));
    m_workers.append(QtConcurrent::run(&WindowSymbols::prepare));
    for (const char *file : {mainFile, "WorkspaceFrame.qml", "TodayView.qml"})
        m_reading.append(new QQmlComponent(m_engine.get(), moduleFile(file), QQmlComponent::Asynchronous));
}

WindowLoad::~WindowLoad() {
    close();
}

void WindowLoad::read(DudidirStore &store) {
    // This thread answers the loader thread rather than read the workspace: the loader would wait for it.
    std::future<SavedWorkspace> saved = DudidirStore::readSavedAside();
    // While the loader thread works this thread is free: once the fonts are in, the window's faces are
    // loaded, so that making the window finds them.
    m_fonts.waitForFinished();
    WindowFonts::prepare();
    // A synchronous load of what is being read asynchronously waits for the loader thread to finish it,
    // without running the event loop meanwhile; what the engine compiled stays with it.
    QQmlComponent main(m_engine.get(), moduleFile(mainFile));
    store.reopen(saved.get());
}

QQuickWindow *WindowLoad::createWindow() {
    // The window's texts find their fonts as it is made: the serif must be in the database by then.
    m_fonts.waitForFinished();
    // A synchronous load of what is being read asynchronously waits for the loader thread to finish it,
    // without running the event loop meanwhile.
    QQmlComponent main(m_engine.get(), moduleFile(mainFile));
    QObject *made = main.isReady() ? main.create() : nullptr;
    qDeleteAll(m_reading);
    m_reading.clear();
    auto *window = qobject_cast<QQuickWindow *>(made);
    if (!window) {
        qWarning().noquote() << main.errorString();
        delete made;
        return nullptr;
    }
    m_window = window;
    return window;
}

void WindowLoad::close() {
    for (QFuture<void> &worker : m_workers)
        worker.waitForFinished();
    delete m_window.data();
    qDeleteAll(m_reading);
    m_reading.clear();
    m_engine.reset();
}
