#pragma once

#include "platform/BrowserSession.h"

#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QWindow>

#include <memory>

class CallbackSchemeHandler;
class QQmlEngine;
class QQuickWebEngineProfile;

// The web sign-in session of the running application: a window with a web view that opens the start address
// and ends when the page returns to the callback scheme. Closing the window is a cancellation. Each session
// has its own off-the-record profile, so nothing of the sign-in is kept on disk.
class WebSignInSession final : public BrowserSession {
public:
    // The process must have been prepared for the web engine before its application object was made
    // (WebSignInLibrary::prepareProcess()).
    WebSignInSession(QUrl address, Completion completion, QWindow *anchor);
    ~WebSignInSession() override;

    bool start() override;
    void cancel() override;

    // The sign-in window while it is shown.
    QQuickWindow *window() const { return m_window; }

private:
    void complete(const QUrl &address);
    void closed();
    void teardown();

    QUrl m_address;
    Completion m_completion;
    QPointer<QWindow> m_anchor;
    bool m_done = false;
    QQmlEngine *m_engine = nullptr;
    QQuickWebEngineProfile *m_profile = nullptr;
    CallbackSchemeHandler *m_handler = nullptr;
    QPointer<QQuickWindow> m_window;
};
