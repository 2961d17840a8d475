#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Tells a screen reader that a result has just appeared in the item it is attached to, whose accessible node
// tells its appearance (a notification) and reads `text`. The platform's bridge passes an item's showing on
// by itself when the item turns visible; a new text in an item that stays visible is told here as a new
// showing, once the change's bindings have all run, so that a second result is heard as the first was.
//
//   TextEdit {
//       visible: text !== ""
//       Accessible.role: Accessible.Notification
//       Accessible.name: text
//       Announcer.text: text
//   }
class Announcer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Announcer is attached to the item that shows a result.")
    QML_ATTACHED(Announcer)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit Announcer(QObject *parent = nullptr);

    static Announcer *qmlAttachedProperties(QObject *object) { return new Announcer(object); }

    QString text() const { return m_text; }
    void setText(const QString &text);

signals:
    void textChanged();

private:
    QQuickItem *target() const;
    void later();
    void look();

    QString m_text;
    // What was shown when last looked at: whether the item was visible, and its text while it was.
    bool m_visible = false;
    QString m_shown;
    bool m_looking = false;
};
