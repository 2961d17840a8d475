/*
 * Makes the formatting functions callable from QML through one stateless object; a binding runs
 * again when its argument changes, not when the locale does.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The label formatters for QML: Labels.calendar(store.date), Labels.clock(person.checkinTime), …
class Labels final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString calendar(const QString &dateKey) const;
    Q_INVOKABLE QString clock(const QString &instant) const;
    Q_INVOKABLE QString duration(double seconds) const;
};
