#include "FocusShown.h"

#include "Contrast.h"
#include "ScreenReader.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>

QString FocusShown::nameOf(QQuickItem *item) {
    if (!item->objectName().isEmpty())
        return item->objectName();
    const QString heard = ScreenReader::name(item);
    if (!heard.isEmpty())
        return QStringLiteral("\u201C%1\u201D").arg(heard);
    // Unnamed, it is told by its type and the nearest named item around it.
    QString around;
    for (QQuickItem *outer = item->parentItem(); outer && around.isEmpty(); outer = outer->parentItem())
        around = outer->objectName();
    return QStringLiteral("a %1 in %2")
        .arg(QString::fromLatin1(item->metaObject()->className()), around.isEmpty() ? "the window" : around);
}

namespace {

// The part of the window around `item` where its ring would be drawn.
QRect areaAround(QQuickWindow *window, QQuickItem *item) {
    const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return shown.adjusted(-FocusShown::margin, -FocusShown::margin, FocusShown::margin, FocusShown::margin)
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), window->size()));
}

QImage drawn(QQuickWindow *window, const QRect &area) {
    return window->grabWindow().copy(area).convertToFormat(QImage::Format_RGB32);
}

// How opaque the item is drawn, with the opacity of the items around it (a sheet fading in).
double drawnOpacity(const QQuickItem *item) {
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// The scope the focus is taken to: the popup the stop lies in, or the window's content. Taking it there,
// rather than clearing the stop's own focus, leaves nothing around the stop focused either: a list whose
// entry had the focus would otherwise ring its current entry, the same one.
QQuickItem *scopeOf(QQuickWindow *window, QQuickItem *item) {
    for (QQuickItem *outer = item->parentItem(); outer; outer = outer->parentItem()) {
        if (outer->inherits("QQuickPopupItem"))
            return outer;
    }
    return window->contentItem();
}

FocusShown::Stop measure(QQuickWindow *window, QQuickItem *item) {
    // A sheet that has just opened is still fading in. A stop that stays faint is measured as it is drawn.
    static_cast<void>(QTest::qWaitFor([item] { return drawnOpacity(item) >= 1; }, 2000));
    FocusShown::Stop stop{item, FocusShown::nameOf(item), {}};
    // A quarter of the stop's perimeter: a ring round it, or a good part of one round a wide field.
    const int needed = int(std::ceil((item->width() + item->height()) / 2));
    const QRect area = areaAround(window, item);
    if (area.isEmpty()) {
        stop.change.needed = std::max(needed, 1);
        return stop;
    }
    const QImage focused = drawn(window, area);
    {
        QQuickItem elsewhere(scopeOf(window, item));
        elsewhere.forceActiveFocus();
        const QImage unfocused = drawn(window, area);
        item->forceActiveFocus(Qt::TabFocusReason);
        stop.change = FocusShown::changeBetween(focused, unfocused, needed);
    }
    return stop;
}

} // namespace

FocusShown::Change FocusShown::changeBetween(const QImage &focused, const QImage &unfocused, int needed) {
    Change change;
    change.needed = needed;
    for (int y = 0; y < focused.height(); ++y) {
        const auto *now = reinterpret_cast<const QRgb *>(focused.constScanLine(y));
        const auto *before = reinterpret_cast<const QRgb *>(unfocused.constScanLine(y));
        for (int x = 0; x < focused.width(); ++x) {
            if (now[x] == before[x])
                continue;
            const double ratio = Contrast::ratio(QColor::fromRgb(now[x]), QColor::fromRgb(before[x]));
            change.strongest = std::max(change.strongest, ratio);
            if (ratio >= least)
                ++change.ringPixels;
        }
    }
    return change;
}

QList<FocusShown::Stop> FocusShown::walk(QQuickWindow *window, QList<QPointer<QQuickItem>> &measured,
                                         const std::function<void(QQuickItem *)> &whileFocused, int most) {
    QTest::mouseMove(window, QPoint(-1, -1));
    QList<Stop> stops;
    QTest::keyClick(window, Qt::Key_Tab);
    QQuickItem *const first = window->activeFocusItem();
    QList<QQuickItem *> passed;
    for (QQuickItem *item = first; item && !passed.contains(item) && passed.size() < most;
         item = window->activeFocusItem()) {
        passed.append(item);
        if (!measured.contains(item)) {
            measured.append(item);
            stops.append(measure(window, item));
            if (whileFocused)
                whileFocused(item);
        }
        QTest::keyClick(window, Qt::Key_Tab);
    }
    return stops;
}

QStringList FocusShown::shortfalls(const QString &where, const QList<Stop> &walked) {
    QStringList found;
    for (const Stop &stop : walked) {
        if (!stop.change.shown())
            found.append(
                QStringLiteral("%1: %2 shows no ring: %3 of the %4 pixels needed changed by %5:1, the "
                               "most %6:1")
                    .arg(where, stop.name)
                    .arg(stop.change.ringPixels)
                    .arg(stop.change.needed)
                    .arg(least, 0, 'f', 0)
                    .arg(stop.change.strongest, 0, 'f', 2));
    }
    return found;
}

bool FocusShown::ringShown(QQuickItem *item) {
    QList<QQuickItem *> all{item};
    for (qsizetype at = 0; at < all.size(); ++at) {
        if (all[at]->property("shown").toBool() && all[at]->isVisible())
            return true;
        all += all[at]->childItems();
    }
    return false;
}
