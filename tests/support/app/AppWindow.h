#pragma once

#include "QmlPage.h"
#include "StoreHarness.h"
#include "shell/DudidirApp.h"

#include <QQuickItem>
#include <QString>

#include <functional>

// The application's whole window over a store that the harness starts (signed out, by default), offscreen,
// with its items reached by objectName.
struct AppWindow {
    using Start = std::function<DudidirStore &(StoreHarness &)>;

    StoreHarness harness;
    DudidirStore &store;
    DudidirApp app;
    QmlPage page;

    explicit AppWindow(const Start &start = signedOut);

    static DudidirStore &signedOut(StoreHarness &harness);

    // The first item named `name`; null, with a warning that fails the running test, when there is none
    // (FOUND stops the test function there).
    QQuickItem *item(const QString &name);
    bool shows(const QString &name);
    QString text(const QString &name);
};
