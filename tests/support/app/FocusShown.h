#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <functional>

class QQuickWindow;

// Whether the keyboard's place can be seen, measured from a window's pixels: every stop Tab reaches is drawn
// once focused by Tab and once with the focus taken away from it, and what changed around it must include a
// ring. A ring is a number of pixels, at least a quarter of the stop's perimeter, within its rectangle grown
// by `margin`, whose focused colour reaches 3:1 (WCAG contrast) against what the same pixel showed unfocused:
// a ring in the tint of what it lies on, or one too faint against it, changes pixels without showing.
//
// The pointer is kept outside the window, so that no control under it changes its look meanwhile.
namespace FocusShown {

inline constexpr int margin = 8;
inline constexpr double least = 3.0;

// What focusing one stop changed: the pixels whose colours moved at least `least` apart, the most any pixel
// moved, and how many such pixels make a ring for that stop.
struct Change {
    int ringPixels = 0;
    int needed = 0;
    double strongest = 1;

    bool shown() const { return ringPixels >= needed; }
};

// The change between two drawings of `area` (the same rectangle of the window), for a stop of `size`.
Change changeBetween(const QImage &focused, const QImage &unfocused, int needed);

struct Stop {
    QQuickItem *item = nullptr;
    // Its objectName, or else the name a screen reader reads, or else its type.
    QString name;
    Change change;
};

// Every stop Tab moves through in `window`, from the one after the focus now round to it again (at most
// `most` of them), each measured unless it is in `measured` (which it is added to); the focus is left where
// Tab brought it back to. `whileFocused` is called for each stop measured while it has the focus.
QList<Stop> walk(QQuickWindow *window, QList<QPointer<QQuickItem>> &measured,
                 const std::function<void(QQuickItem *)> &whileFocused = {}, int most = 150);

// How a stop is told: its objectName, or else the name a screen reader reads, or else its type and the
// nearest named item around it.
QString nameOf(QQuickItem *item);

// The stops of `walked` that show no ring, each as "<where>: <name> …", with what was measured.
QStringList shortfalls(const QString &where, const QList<Stop> &walked);

// Whether a ring is shown on `item`, by the rings' own word: an item below it that says it is shown.
bool ringShown(QQuickItem *item);

} // namespace FocusShown
