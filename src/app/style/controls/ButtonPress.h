#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A press of a button, whatever asks for it: Return on the keyboard, or a screen reader's Press or Toggle
// action. It is the Space key that the templates take, so that the button is drawn down while held, checked
// if it is checkable and clicked as it is let go, its action triggered, as a click does.
class ButtonPress final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Space going down (KeyPress) or up (KeyRelease) on `button`.
    static void send(QQuickItem *button, QEvent::Type type) {
        QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(button, &space);
    }

    // Presses `button` and lets it go; nothing while it is disabled.
    Q_INVOKABLE void click(QQuickItem *button) const {
        if (!button || !button->isEnabled())
            return;
        send(button, QEvent::KeyPress);
        send(button, QEvent::KeyRelease);
    }
};
