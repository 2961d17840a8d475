#pragma once

#include <QtGlobal>

class QQuickWindow;

// The start-up benchmark's programs report when their window has shown its first frame: the time on the
// monotonic clock, which every process of the machine shares, so that the benchmark can count from the moment
// it started the process.
namespace FirstFrame {

// Nanoseconds on the monotonic clock.
qint64 now();
// Once `window` has swapped its first frame, prints now() and the process's peak resident bytes until then on
// a line of their own and leaves the event loop with 0;
// without a frame within a minute, leaves it with 2. Returns 0, or 1 at once when there is no window (then
// nothing will leave the event loop: do not run it).
int report(QQuickWindow *window);

} // namespace FirstFrame
