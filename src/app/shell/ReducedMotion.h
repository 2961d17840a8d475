#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

typedef struct _GSettings GSettings;

// Whether the desktop asks applications to reduce motion: the desktop's "enable animations" setting turned
// off. It follows the setting while the application runs. Where the desktop publishes no such setting,
// motion stays on.
class ReducedMotion final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    explicit ReducedMotion(QObject *parent = nullptr);
    ~ReducedMotion() override;

    bool active() const { return m_active; }

signals:
    void activeChanged();

private:
    static void settingChanged(GSettings *settings, const char *key, void *self);
    void read();

    GSettings *m_settings = nullptr;
    unsigned long m_handler = 0;
    bool m_active = false;
};
