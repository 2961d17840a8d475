#include "FocusInSight.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

// Scrolls `view`, a Flickable, along one axis by `delta`, within what its content allows.
void scroll(QQuickItem *view, const char *position, const char *origin, const char *extent, double viewSize,
            double delta) {
    if (delta == 0)
        return;
    const double first = view->property(origin).toDouble();
    const double last = first + std::max(0.0, view->property(extent).toDouble() - viewSize);
    const double now = view->property(position).toDouble();
    const double wanted = std::clamp(now + delta, first, std::max(first, last));
    if (wanted != now)
        view->setProperty(position, wanted);
}

} // namespace

FocusInSight::FocusInSight(QObject *parent)
    : QObject(parent) {}

void FocusInSight::install() {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<FocusInSight *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new FocusInSight(application));
}

double FocusInSight::scrollFor(double start, double end, double viewSize, double margin) {
    const double length = end - start;
    if (length > viewSize)
        return end > 0 && start < viewSize ? 0 : start - std::min(margin, viewSize / 2);
    // Only as much room as the view has to spare.
    const double room = std::min(margin, (viewSize - length) / 2);
    if (start < room)
        return start - room;
    if (end > viewSize - room)
        return end - (viewSize - room);
    return 0;
}

void FocusInSight::bringIntoSight(QQuickItem *item) {
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        // A view that does not scroll by itself (a list that a page's scrolling drives) is left to what drives
        // it.
        if (!view->inherits("QQuickFlickable") || !view->property("interactive").toBool())
            continue;
        // Mapped anew for each view: scrolling an inner one moves the item within the outer ones.
        const QRectF shown = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        scroll(view, "contentY", "originY", "contentHeight", view->height(),
               scrollFor(shown.top(), shown.bottom(), view->height(), margin));
        scroll(view, "contentX", "originX", "contentWidth", view->width(),
               scrollFor(shown.left(), shown.right(), view->width(), margin));
    }
}

bool FocusInSight::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        auto *item = qobject_cast<QQuickItem *>(watched);
        // Focus given back as the window becomes active, or taken by a click, is already where the person
        // looks.
        if (item && item->hasActiveFocus() && reason != Qt::MouseFocusReason &&
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            bringIntoSight(item);
    }
    return QObject::eventFilter(watched, event);
}
