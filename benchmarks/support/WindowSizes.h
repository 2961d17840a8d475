#pragma once

#include <QHash>
#include <QString>

#include <functional>

class DudidirStore;
class QQuickWindow;

// The window benchmarks' days of 100, 1,000 and 10,000 people (and takes for 30 % of them), each measured in
// a fresh process of its own (the benchmark's program again, "--size"), so that its peak memory is its own.
namespace WindowSizes {

inline constexpr int sizes[] = {100, 1000, 10000};

// What a size's process measures in the window the application opened on its day; it prints its figures, one
// `name value` a line.
using Measure = std::function<void(QQuickWindow *window, DudidirStore &store, int people, int samples)>;

// Whether these are the arguments of a size's process.
bool isSize(int argc, char **argv);
// In a size's process: opens the application on its day, measures it once its window has shown its first
// frame, and returns the exit code.
int runSize(int argc, char **argv, const Measure &measure);
// Leaves each size's day (with `accepted` operations the service accepted earlier in its queue) and runs its
// process with `samples` (the application object must exist); the figures each printed, by size. The
// benchmark stops when one fails or has not ended within `limitSeconds`. Then prints the line that heads the
// figures.
QHash<int, QHash<QString, double>> run(int samples, int limitSeconds, int accepted = 0);

} // namespace WindowSizes
