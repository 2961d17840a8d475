#include "ButtonKeys.h"

#include "ButtonPress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The buttons that keep to Space: a toggle's state is not what Return asks for.
constexpr const char *toggles[] = {"QQuickCheckBox",      "QQuickSwitch",         "QQuickRadioButton",
                                   "QQuickCheckDelegate", "QQuickSwitchDelegate", "QQuickRadioDelegate"};

// The item that has the keyboard, for an event on its way to it: the window gets key events first, and the
// override that asks whether a shortcut may take the key goes to the item itself.
QQuickItem *focusedItem(QObject *watched) {
    if (auto *window = qobject_cast<QQuickWindow *>(watched))
        return window->activeFocusItem();
    auto *item = qobject_cast<QQuickItem *>(watched);
    return item && item->window() && item->window()->activeFocusItem() == item ? item : nullptr;
}

} // namespace

ButtonKeys::ButtonKeys(QObject *parent)
    : QObject(parent) {}

void ButtonKeys::install() {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<ButtonKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new ButtonKeys(application));
}

bool ButtonKeys::pressesButton(const QKeyEvent &event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool ButtonKeys::takesReturn(const QQuickItem *item) {
    if (!item || !item->isEnabled() || !item->hasActiveFocus() || !item->inherits("QQuickAbstractButton") ||
        item->property("handlesReturn").toBool())
        return false;
    for (const char *toggle : toggles) {
        if (item->inherits(toggle))
            return false;
    }
    return true;
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QQuickItem *item = pressesButton(*key) ? focusedItem(watched) : nullptr;
    if (!item)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // The button has the key, not the window's shortcuts (the sign-in form's Return, for one); the
        // override stops here, before an item on its way could refuse it again.
        if (!takesReturn(item))
            return QObject::eventFilter(watched, event);
        event->accept();
        return true;
    }
    // Presses and releases are taken where the window receives them, before any item sees them.
    if (!watched->isWindowType())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::KeyRelease) {
        if (item != m_pressed || key->isAutoRepeat())
            return QObject::eventFilter(watched, event);
        m_pressed = nullptr;
        ButtonPress::send(item, QEvent::KeyRelease);
        return true;
    }
    if (!takesReturn(item))
        return QObject::eventFilter(watched, event);
    // A key held down presses once.
    if (!key->isAutoRepeat()) {
        m_pressed = item;
        ButtonPress::send(item, QEvent::KeyPress);
    }
    return true;
}
