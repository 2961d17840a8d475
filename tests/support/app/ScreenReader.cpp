#include "ScreenReader.h"

#include <QAccessible>
#include <QQuickItem>

namespace {

// The roles a screen reader announces as something to use.
bool usableRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

bool usable(QQuickItem *item) {
    if (item->activeFocusOnTab())
        return true;
    for (const char *type : {"QQuickAbstractButton", "QQuickComboBox", "QQuickSlider", "QQuickRangeSlider",
                             "QQuickSpinBox", "QQuickDial", "QQuickMouseArea"}) {
        if (item->inherits(type))
            return true;
    }
    if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) &&
        !item->property("readOnly").toBool())
        return true;
    // A tap handler makes its item clickable.
    const QObjectList children = item->children();
    for (const QObject *child : children) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible && usableRole(accessible->role());
}

QString where(QQuickItem *item) {
    QStringList around;
    for (QQuickItem *outer = item->parentItem(); outer && around.size() < 3; outer = outer->parentItem()) {
        if (!outer->objectName().isEmpty())
            around.append(outer->objectName());
    }
    const QPointF at = item->mapToScene(QPointF(0, 0));
    return QStringLiteral("%1 \"%2\" at %3,%4 in %5")
        .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName())
        .arg(at.x())
        .arg(at.y())
        .arg(around.join(QStringLiteral(" < ")));
}

// An item with Accessible.ignored set is left out of what a screen reader is given (its children are not).
bool ignored(const QQuickItem *item) {
    const QObjectList children = item->children();
    for (const QObject *child : children) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("ignored").toBool();
    }
    return false;
}

void walk(QQuickItem *item, QStringList &found) {
    if (!item->isVisible() || item->opacity() == 0)
        return;
    if (usable(item) && !ignored(item) && ScreenReader::name(item).trimmed().isEmpty())
        found.append(where(item));
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        walk(child, found);
}

} // namespace

void ScreenReader::activate() {
    // Where the platform has a screen reader's bridge, controls name themselves once it is active.
    QAccessible::setActive(true);
}

QString ScreenReader::name(QQuickItem *item) {
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    const QString given = accessible ? accessible->text(QAccessible::Name) : QString();
    if (!given.isEmpty())
        return given;
    // Without a platform that reads them (the offscreen one has none), controls have not yet named themselves
    // after what they show; a screen reader would hear that text. A field's placeholder is only its
    // description.
    if (item->inherits("QQuickAbstractButton"))
        return item->property("text").toString();
    if (item->inherits("QQuickComboBox"))
        return item->property("displayText").toString();
    return {};
}

QStringList ScreenReader::unnamed(QQuickItem *root) {
    QStringList found;
    if (root)
        walk(root, found);
    return found;
}

QList<QQuickItem *> ScreenReader::tabChain(QQuickItem *start) {
    QList<QQuickItem *> chain;
    QQuickItem *first = start->nextItemInFocusChain(true);
    for (QQuickItem *item = first; item && chain.size() < 2000;) {
        chain.append(item);
        item = item->nextItemInFocusChain(true);
        if (item == first)
            break;
    }
    return chain;
}
