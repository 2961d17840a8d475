#include "OpeningFocus.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

bool reached(const QQuickItem *item) {
    return item && item->isVisible() && item->isEnabled() && item->activeFocusOnTab();
}

// A field a person types into; a read-only text that Tab reaches is read, not typed.
bool typedInto(const QQuickItem *item) {
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
           !item->property("readOnly").toBool();
}

// The items below `root` that Tab reaches, in the order of their items, which is Tab's.
QList<QQuickItem *> controls(QQuickItem *root) {
    QList<QQuickItem *> found;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (reached(child))
            found.append(child);
        found += controls(child);
    }
    return found;
}

// The item of the popup `item` lies in: the overlay's child that holds it; null outside every popup.
QQuickItem *popupOf(QQuickItem *item) {
    for (; item && item->parentItem(); item = item->parentItem()) {
        if (item->parentItem()->inherits("QQuickOverlay"))
            return item;
    }
    return nullptr;
}

// The dialog drawn over `sheet`'s, topmost, if one is shown: an alert that came while the sheet was still
// opening. Null when the sheet is on top.
QQuickItem *dialogAbove(QQuickItem *sheet) {
    QQuickItem *own = popupOf(sheet);
    if (!own)
        return nullptr;
    const QList<QQuickItem *> stacked = own->parentItem()->childItems();
    const auto below = [&stacked](const QQuickItem *one, const QQuickItem *other) {
        return one->z() != other->z() ? one->z() < other->z() : stacked.indexOf(one) < stacked.indexOf(other);
    };
    QQuickItem *top = nullptr;
    for (QQuickItem *item : stacked) {
        if (item != own && item->isVisible() && item->inherits("QQuickPopupItem") && below(own, item) &&
            (!top || below(top, item)))
            top = item;
    }
    return top;
}

} // namespace

QQuickItem *OpeningFocus::item(QQuickItem *sheet, QQuickItem *primary) const {
    if (!sheet)
        return nullptr;
    // A sheet takes the keyboard from its own popup as its opening ends, even from a dialog that came over it
    // meanwhile; the keyboard goes back to that dialog, so that Return there answers it, never a button of
    // the sheet below.
    if (QQuickItem *above = dialogAbove(sheet))
        return above;
    const QList<QQuickItem *> reachable = controls(sheet);
    for (QQuickItem *control : reachable) {
        if (typedInto(control))
            return control;
    }
    if (reached(primary))
        return primary;
    return reachable.isEmpty() ? nullptr : reachable.first();
}
