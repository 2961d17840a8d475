#include "CallbackSchemeHandler.h"

#include "DudidirEnvironment.h"

#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

void CallbackSchemeHandler::registerScheme() {
    if (isRegistered())
        return;
    QWebEngineUrlScheme scheme(DudidirEnvironment::callbackScheme.toLatin1());
    // Path syntax keeps the address exactly as the page wrote it (a host syntax would add a "/" path, which
    // the callback check refuses). Only SecureScheme: a local scheme may not be navigated to from the web.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool CallbackSchemeHandler::isRegistered() {
    const QByteArray name = DudidirEnvironment::callbackScheme.toLatin1();
    return QWebEngineUrlScheme::schemeByName(name).name() == name;
}

void CallbackSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    const QUrl address = job->requestUrl();
    job->fail(QWebEngineUrlRequestJob::RequestAborted);
    emit callback(address);
}
