/*
 * Sends synthetic mouse and key events straight to a window and times how long their effect takes
 * to appear. Items are found by objectName through a walk of the visual tree. switchTo() joins the
 * parts: it finds the sidebar entry, clicks it inside untilShown() and lets pageShown() decide
 * when the wait is over. The waits spin nested event loops, so other work of the application runs
 * meanwhile.
 */
#include "WindowDriver.h"

#include "FirstFrame.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>

namespace {

double milliseconds(qint64 nanoseconds) {
    return double(nanoseconds) / 1e6;
}

} // namespace

void WindowDriver::settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void WindowDriver::collect(QQuickItem *item, const QString &prefix, QList<QQuickItem *> &found) {
    if (item->objectName().startsWith(prefix))
        found.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, prefix, found);
}

QQuickItem *WindowDriver::findItem(QQuickWindow *window, const QString &name) {
    QList<QQuickItem *> found;
    collect(window->contentItem(), name, found);
    // The prefix search alone is too wide: looking for "page" also collects sidebar entries named
    // "page:" plus a title, so the full name is compared here.
    for (QQuickItem *item : std::as_const(found)) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

QQuickItem *WindowDriver::requireItem(QQuickWindow *window, const QString &name) {
    QQuickItem *item = findItem(window, name);
    if (!item)
        qFatal("benchmark: no item %s", qPrintable(name));
    return item;
}

double WindowDriver::untilShown(QQuickWindow *window, const std::function<void()> &event,
                                const std::function<bool()> &shown) {
    // Written by the swap handler, perhaps on the render thread, and read here after the loop.
    // Each swap overwrites it, so it ends as the time of the latest.
    std::atomic<qint64> swappedAt{0};
    QEventLoop loop;
    // Swapped on the render thread where there is one: the time is taken there, the loop left from here.
    const QMetaObject::Connection connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            swappedAt = FirstFrame::now();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop,
                     [] { qFatal("benchmark: no frame showed the effect"); });
    guard.start(120'000);

    const qint64 started = FirstFrame::now();
    event();
    // A frame drawn before the effect holds does not count: the next one is awaited.
    bool held = shown();
    // Say the effect is missing after the event and after frame 1 but holds after frame 2: frame 2
    // may have been drawn before it, so the loop waits for frame 3, whose time counts.
    for (;;) {
        loop.exec();
        if (held)
            break;
        held = shown();
        // Without this request an idle window might swap no more frames, and the condition would
        // not be checked again.
        if (!held)
            window->update();
    }
    QObject::disconnect(connection);
    return milliseconds(swappedAt - started);
}

void WindowDriver::click(QQuickWindow *window, QQuickItem *item) {
    const QPointF local(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    const QPointF global = window->mapToGlobal(scene.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QGuiApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QGuiApplication::sendEvent(window, &release);
}

void WindowDriver::type(QQuickWindow *window, QChar character) {
    const char latin = character.toLatin1();
    // 'c' is two past 'a' and gives Key_A + 2, which is Key_C; the sum holds for 'a' to 'z' only.
    const int key = latin == ' ' ? Qt::Key_Space : Qt::Key_A + (latin - 'a');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
    QGuiApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
    QGuiApplication::sendEvent(window, &release);
}

void WindowDriver::press(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QGuiApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QGuiApplication::sendEvent(window, &release);
}

QString WindowDriver::pageShown(QQuickWindow *window) {
    const QQuickItem *loader = findItem(window, QStringLiteral("page"));
    const QVariant item = loader ? loader->property("item") : QVariant();
    const QObject *page = item.value<QObject *>();
    return page ? QString::fromLatin1(page->metaObject()->className()) : QString();
}

double WindowDriver::switchTo(QQuickWindow *window, const QString &title, const QString &type) {
    QQuickItem *entry = requireItem(window, QStringLiteral("page:") + title);
    // Compared by prefix because the QML engine may append a suffix to a type's class name, as in
    // Name_QMLTYPE_7.
    return untilShown(
        window, [&] { click(window, entry); }, [&] { return pageShown(window).startsWith(type); });
}
