#include "DudidirStore.h"

#include "ReaderSession.h"
#include "platform/ReaderWindow.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace {

// The application's own window, beside which the reader's opens.
const QWindow *mainWindow(const QWindow *reader) {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (const QWindow *window : windows) {
        if (window != reader && window->isVisible() && window->objectName() == QLatin1String("workspace"))
            return window;
    }
    const QWindow *focused = QGuiApplication::focusWindow();
    return focused != reader ? focused : nullptr;
}

} // namespace

void DudidirStore::openReaderWindow() {
    const std::optional<Person> selected = person();
    if (!m_workspace || !selected)
        return;
    ReaderContext context{m_workspace->ownerId, m_productionId, m_date, selected->id};
    if (!context.resolve(m_workspace, m_productionId, m_date, m_selectedPersonId))
        return;
    if (m_readerWindow && m_readerWindow->isVisible()) {
        m_readerWindow->raise();
        m_readerWindow->requestActivate();
        return;
    }
    // The window's views live in the engine that shows the store.
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    QWindow *window = ReaderWindow::create(*engine, new ReaderSession(*this, std::move(context)));
    if (!window)
        return;
    // A window the user closed stays until the next one replaces it.
    if (m_readerWindow)
        m_readerWindow->deleteLater();
    m_readerWindow = window;
    // Made on the platform first, so that its frame is known where it is placed.
    window->create();
    moveReaderToNextScreen();
    window->show();
    window->raise();
    window->requestActivate();
}

void DudidirStore::closeReaderWindow() {
    if (QWindow *window = m_readerWindow) {
        window->close();
        window->deleteLater();
    }
    m_readerWindow = nullptr;
}

void DudidirStore::moveReaderToNextScreen() {
    if (m_readerWindow)
        ReaderWindow::moveToNextScreen(*m_readerWindow, mainWindow(m_readerWindow));
}
