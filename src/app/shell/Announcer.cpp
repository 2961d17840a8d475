/*
 * Turns changes of text or visibility into one queued look, which compares the item with what the
 * previous look recorded.
 */
#include "Announcer.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTimer>

Announcer::Announcer(QObject *parent)
    : QObject(parent) {
    if (QQuickItem *item = target())
        connect(item, &QQuickItem::visibleChanged, this, &Announcer::later);
}

QQuickItem *Announcer::target() const {
    return qobject_cast<QQuickItem *>(parent());
}

void Announcer::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    later();
}

void Announcer::later() {
    if (m_looking)
        return;
    // Changes made before the queued look runs share it, so only their final state counts.
    m_looking = true;
    QTimer::singleShot(0, this, &Announcer::look);
}

void Announcer::look() {
    m_looking = false;
    QQuickItem *item = target();
    const bool visible = item && item->isVisible();
    const QString shown = visible ? m_text : QString();
    // An item that has turned visible since the last look was announced by its own showing.
    if (!shown.isEmpty() && shown != m_shown && m_visible) {
        QAccessibleEvent event(item, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }
    // Recorded even when nothing was raised: a hidden item leaves an empty text behind, which the
    // next look compares with.
    m_visible = visible;
    m_shown = shown;
}
