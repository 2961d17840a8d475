#include "ReaderWindow.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

#include <algorithm>

QWindow *ReaderWindow::create(QQmlEngine &engine, QObject *session) {
    QQmlComponent component(&engine);
    component.setData("import Voridez\nReaderWindowView {}\n",
                      QUrl(QStringLiteral("qrc:/reader/ReaderWindow.qml")));
    QObject *made = component.isReady() ? component.createWithInitialProperties(
                                              {{QStringLiteral("session"), QVariant::fromValue(session)}})
                                        : nullptr;
    auto *window = qobject_cast<QWindow *>(made);
    if (!window) {
        delete made;
        delete session;
        return nullptr;
    }
    session->setParent(window);
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

int ReaderWindow::nextScreen(int count, int current) {
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return 0;
    if (count == 1)
        return current;
    return current == 0 ? 1 : 0;
}

QRect ReaderWindow::centred(QSize size, const QRect &available) {
    const QSize fitted(std::min(size.width(), available.width()),
                       std::min(size.height(), available.height()));
    // The same margin on both sides (QRect::center() rounds towards the top left).
    const QPoint origin(available.x() + (available.width() - fitted.width()) / 2,
                        available.y() + (available.height() - fitted.height()) / 2);
    return QRect(origin, fitted);
}

void ReaderWindow::moveToNextScreen(QWindow &reader, const QWindow *main) {
    // A window's own screen follows the platform's idea of where it is, which lags behind a move; the middle
    // of its frame tells where it stands.
    QScreen *current = nullptr;
    if (reader.isVisible())
        current = QGuiApplication::screenAt(reader.frameGeometry().center());
    if (!current && !reader.isVisible() && main)
        current = main->screen();
    if (!current)
        current = reader.screen();
    if (!current)
        current = QGuiApplication::primaryScreen();

    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = nextScreen(int(screens.size()), int(screens.indexOf(current)));
    QScreen *target = index >= 0 ? screens.at(index) : current;
    if (!target)
        return;
    // The whole window, frame included, is fitted and centred; its content keeps what the frame leaves.
    const QMargins frame = reader.frameMargins();
    const QSize outer = reader.size().grownBy(frame);
    const QRect placed = centred(outer, target->availableGeometry());
    reader.resize(placed.size().shrunkBy(frame));
    reader.setFramePosition(placed.topLeft());
    reader.requestUpdate();
}
