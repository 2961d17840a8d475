/*
 * Runs one sign-in in its own window and reports the outcome through the completion. start builds
 * the engine, profile, scheme handler and window; after that, either the handler's signal leads to
 * complete or the hidden window leads to closed. Both share m_done: the first to set it settles
 * the session, and later events are ignored. cancel and the destructor set it too, so they end the
 * session without calling the completion.
 */
#include "WebSignInSession.h"

#include "CallbackSchemeHandler.h"
#include "DudidirEnvironment.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>

namespace {

// The window is made in code so that the session needs nothing from the application's QML module.
const QByteArray windowSource = R"(
import QtQuick
import QtQuick.Window
import QtWebEngine

Window {
    id: window
    required property WebEngineProfile signInProfile
    property alias view: view
    width: 960
    height: 720
    title: view.title
    WebEngineView {
        id: view
        anchors.fill: parent
        profile: window.signInProfile
    }
}
)";

} // namespace

WebSignInSession::WebSignInSession(QUrl address, Completion completion, QWindow *anchor)
    : m_address(std::move(address))
    , m_completion(std::move(completion))
    , m_anchor(anchor) {}

WebSignInSession::~WebSignInSession() {
    // Set before teardown, because deleting a visible window hides it and closed would then report
    // a cancellation in the middle of destruction.
    m_done = true;
    teardown();
}

bool WebSignInSession::start() {
    // m_engine doubles as the mark of a started session. teardown clears it, so a start that
    // failed may be tried again.
    if (m_engine || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // The scheme is made known before the web engine first starts, which the first profile below does.
    CallbackSchemeHandler::registerScheme();
    if (!CallbackSchemeHandler::isRegistered())
        return false;

    m_engine = new QQmlEngine;
    m_profile = new QQuickWebEngineProfile;
    m_handler = new CallbackSchemeHandler;
    m_profile->installUrlSchemeHandler(DudidirEnvironment::callbackScheme.toLatin1(), m_handler);
    // The handler is also the context object, so the connection ends when teardown deletes it.
    QObject::connect(m_handler, &CallbackSchemeHandler::callback, m_handler,
                     [this](const QUrl &address) { complete(address); });

    QQmlComponent component(m_engine);
    component.setData(windowSource, QUrl());
    QObject *made = component.isReady()
                        ? component.createWithInitialProperties(
                              {{QStringLiteral("signInProfile"), QVariant::fromValue(m_profile)}})
                        : nullptr;
    m_window = qobject_cast<QQuickWindow *>(made);
    QObject *view = m_window ? m_window->property("view").value<QObject *>() : nullptr;
    if (!view) {
        // Covers an object that is not a window or has no view. Deleting it also clears m_window,
        // a QPointer, so teardown does not delete it a second time.
        delete made;
        teardown();
        return false;
    }
    if (m_anchor)
        m_window->setTransientParent(m_anchor);
    QObject::connect(m_window, &QWindow::visibleChanged, m_handler, [this](bool visible) {
        if (!visible)
            closed();
    });
    // Loading begins only now, with the handler installed and both signals connected, so even an
    // immediate redirect to the callback scheme is caught.
    view->setProperty("url", m_address);
    m_window->show();
    return true;
}

void WebSignInSession::cancel() {
    m_done = true;
    if (m_window)
        m_window->close();
}

void WebSignInSession::complete(const QUrl &address) {
    if (m_done)
        return;
    // Must come before close(): closing hides the window, and closed would otherwise report a
    // cancellation ahead of the address.
    m_done = true;
    if (m_window)
        m_window->close();
    m_completion(address, nullptr);
}

void WebSignInSession::closed() {
    if (m_done)
        return;
    m_done = true;
    m_completion(std::nullopt, nullptr);
}

void WebSignInSession::teardown() {
    // The page goes before its profile, the profile before its scheme handler.
    delete m_window.data();
    delete m_profile;
    delete m_handler;
    delete m_engine;
    m_profile = nullptr;
    m_handler = nullptr;
    m_engine = nullptr;
}

// The library's entry, which WebSignInLibrary looks up by this name.
extern "C" Q_DECL_EXPORT BrowserSession *
voridezWebSignInSession(const QUrl &address, BrowserSession::Completion *completion, QWindow *anchor) {
    // The completion is moved out of the caller's object, and the new session is returned as a
    // plain pointer for the caller to own.
    return new WebSignInSession(address, std::move(*completion), anchor);
}
