#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The colour of a headline number tile, chosen by its symbol: people and dates in blue, completion in green,
// video in purple, anything else in the accent colour.
class MetricLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A Tone name.
    Q_INVOKABLE QString tint(const QString &icon) const;
};
