#pragma once

#include "BrowserSession.h"

#include <QStringList>
#include <QUrl>

#include <memory>

class QWindow;

// The web sign-in window lives in a library of its own, which the application loads when a sign-in first
// opens the window: the web engine is by far the largest library the application uses, and nothing before a
// sign-in needs it, so the application starts without it.
class WebSignInLibrary final {
public:
    // What the web engine needs of the process before its application object exists: one OpenGL context
    // that the windows' contexts share, on the OpenGL scene graph. Call once in main(), before the
    // application object is made.
    static void prepareProcess();

    // The web sign-in window's session for `address`, loaded with its library the first time; null when the
    // library cannot be loaded (the completion is then never called).
    static std::unique_ptr<BrowserSession> session(const QUrl &address, BrowserSession::Completion completion,
                                                   QWindow *anchor);

    // Where the library is looked for, in order: beside an installed application, then in the build tree.
    static QStringList places();
};
