#include "OpeningFocus.h"

#include <QQuickItem>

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

} // namespace

QQuickItem *OpeningFocus::item(QQuickItem *sheet, QQuickItem *primary) const {
    if (!sheet)
        return nullptr;
    const QList<QQuickItem *> reachable = controls(sheet);
    for (QQuickItem *control : reachable) {
        if (typedInto(control))
            return control;
    }
    if (reached(primary))
        return primary;
    return reachable.isEmpty() ? nullptr : reachable.first();
}
