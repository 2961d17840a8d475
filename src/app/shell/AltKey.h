#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QEvent;

// Whether the Alt key is held down in the application's windows: the menu bar underlines its titles' access
// keys only then, as desktop menu bars do. It watches every key event of the application; leaving the
// application lets go of the key, whose release the window would never see.
class AltKey final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool held READ held NOTIFY heldChanged)

public:
    explicit AltKey(QObject *parent = nullptr);

    bool held() const { return m_held; }

    // Follows one event of the application; whether Alt is held after it. An event that says nothing of the
    // keyboard leaves it as it was.
    static bool follow(bool held, const QEvent *event);

signals:
    void heldChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHeld(bool held);

    bool m_held = false;
};
