/*
 * Starts a store, puts the application and its main window over it, and looks up items in that
 * window for a test. `start` runs during member initialisation and relies on the harness being
 * declared first.
 */
#include "AppWindow.h"

AppWindow::AppWindow(const Start &start)
    : store(start(harness))
    , app(store) {
    page.loadWindow("Main");
}

DudidirStore &AppWindow::signedOut(StoreHarness &harness) {
    return harness.start({}, false);
}

QQuickItem *AppWindow::item(const QString &name) {
    QQuickItem *found = page.find(name);
    if (!found)
        qWarning("No item %s", qPrintable(name));
    return found;
}

bool AppWindow::shows(const QString &name) {
    // Searches the page directly, not through item(), so that a missing item counts as not shown
    // without a warning.
    QQuickItem *found = page.find(name);
    return found && found->isVisible();
}

QString AppWindow::text(const QString &name) {
    QQuickItem *found = item(name);
    return found ? found->property("text").toString() : QString();
}
