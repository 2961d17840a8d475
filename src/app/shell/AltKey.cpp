#include "AltKey.h"

#include <QGuiApplication>
#include <QKeyEvent>

AltKey::AltKey(QObject *parent)
    : QObject(parent) {
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        if (auto *gui = qobject_cast<QGuiApplication *>(application))
            connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    setHeld(false);
            });
    }
}

bool AltKey::follow(bool held, const QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // The Alt key's own events tell of the key itself: its press still lacks the modifier on some
        // platforms and its release still carries it on others.
        if (key->key() == Qt::Key_Alt || key->key() == Qt::Key_AltGr)
            return event->type() == QEvent::KeyPress && key->key() == Qt::Key_Alt;
        return key->modifiers().testFlag(Qt::AltModifier);
    }
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        return false;
    default:
        return held;
    }
}

bool AltKey::eventFilter(QObject *watched, QEvent *event) {
    // Windows only: the same key event passes every item on its way to the one that takes it.
    if (watched->isWindowType())
        setHeld(follow(m_held, event));
    return QObject::eventFilter(watched, event);
}

void AltKey::setHeld(bool held) {
    if (held == m_held)
        return;
    m_held = held;
    emit heldChanged();
}
