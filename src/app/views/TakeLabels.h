#pragma once

#include "Take.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The lines that name a take wherever one is shown or chosen.
class TakeLabels final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Ana Ruiz · Take 12".
    static QString title(const Take &take);
    // "Lead · Take 3 · 01:05": role, number and length.
    static QString caption(const Take &take);

    // The same for a take's map in QML; empty for anything that is no take.
    Q_INVOKABLE QString title(const QVariant &take) const;
    Q_INVOKABLE QString caption(const QVariant &take) const;
};
