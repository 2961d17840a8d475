#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QQmlEngine;
class QScreen;
class QWindow;

// The reader's window as a window of its own: made from the QML type ReaderWindowView, and moved to the next
// screen, centred on that screen's usable area.
namespace ReaderWindow {

// The window for the reader's session (a ReaderSession, which the window takes over), not shown yet; null
// when the view cannot be made.
QWindow *create(QQmlEngine &engine, QObject *session);

// Moves `reader` to the screen after the one it is on (a window not shown yet counts as being on the screen
// of `main`, when given), shrunk to fit and centred there.
void moveToNextScreen(QWindow &reader, const QWindow *main);

// Of `count` screens, the index of the one to move to from the screen at `current` (-1 when it is not among
// them): the first other screen; the current one when it is the only one; -1 when there are none.
int nextScreen(int count, int current);
// The window's new place on a screen's usable area: no larger than that area, centred in it.
QRect centred(QSize size, const QRect &available);

} // namespace ReaderWindow
