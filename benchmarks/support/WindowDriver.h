#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <Qt>

#include <functional>

class QQuickItem;
class QQuickWindow;

// What the window benchmarks do to the application's real window, as a user would: clicks, keys and page
// switches from the sidebar, and the time from such an event to the frame that shows its effect.
namespace WindowDriver {

// Runs the event loop for `ms` milliseconds: pending work, bindings and frames settle.
void settle(int ms);

// Every item below `item` (itself included) whose objectName starts with `prefix`.
void collect(QQuickItem *item, const QString &prefix, QList<QQuickItem *> &found);
// The item of the window named `name`; null when there is none.
QQuickItem *findItem(QQuickWindow *window, const QString &name);
// The same; the benchmark stops when there is none.
QQuickItem *requireItem(QQuickWindow *window, const QString &name);

// The milliseconds from just before `event` runs until the window has swapped the first frame drawn once
// `shown` holds. The benchmark stops when no frame shows it within two minutes.
double untilShown(QQuickWindow *window, const std::function<void()> &event,
                  const std::function<bool()> &shown);

void click(QQuickWindow *window, QQuickItem *item);
// Types one lower-case letter or a space.
void type(QQuickWindow *window, QChar character);
void press(QQuickWindow *window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The page the workspace frame shows now: the QML type of the item its loader made.
QString pageShown(QQuickWindow *window);
// Clicks the sidebar's entry of the page titled `title` and times it until a page of QML type `type` is
// shown.
double switchTo(QQuickWindow *window, const QString &title, const QString &type);

} // namespace WindowDriver
