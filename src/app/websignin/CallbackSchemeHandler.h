#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Catches the web app's return to the callback scheme inside the sign-in window: the navigation is stopped
// there and its address reported, so no page of ours is ever shown for it.
class CallbackSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Makes the callback scheme known to the web engine; it must run before the web engine first starts.
    static void registerScheme();
    static bool isRegistered();

    void requestStarted(QWebEngineUrlRequestJob *job) override;

signals:
    void callback(const QUrl &address);
};
