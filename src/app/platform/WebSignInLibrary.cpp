#include "WebSignInLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QQuickWindow>

namespace {

using Entry = BrowserSession *(*)(const QUrl &address, BrowserSession::Completion *completion,
                                  QWindow *anchor);

Entry entry() {
    static const Entry found = [] {
        for (const QString &place : WebSignInLibrary::places()) {
            QLibrary library(place);
            // The library stays loaded for the life of the process: the web engine cannot be unloaded.
            library.setLoadHints(QLibrary::PreventUnloadHint);
            if (auto function = reinterpret_cast<Entry>(library.resolve("voridezWebSignInSession")))
                return function;
        }
        return Entry(nullptr);
    }();
    return found;
}

} // namespace

void WebSignInLibrary::prepareProcess() {
    // As the web engine itself sets them up when it is loaded with the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

std::unique_ptr<BrowserSession>
WebSignInLibrary::session(const QUrl &address, BrowserSession::Completion completion, QWindow *anchor) {
    const Entry make = entry();
    return std::unique_ptr<BrowserSession>(make ? make(address, &completion, anchor) : nullptr);
}

QStringList WebSignInLibrary::places() {
    const QString name = QStringLiteral(VORIDEZ_WEBSIGNIN_LIBRARY);
    return {QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral(VORIDEZ_INSTALLED_WEBSIGNIN_DIR "/") + name),
            QStringLiteral(VORIDEZ_BUILT_WEBSIGNIN_DIR "/") + name};
}
