#pragma once

#include "Evaluation.h"
#include "Person.h"
#include "Take.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The selects page: the shortlist worked out from the evaluations saved on this device, and the favourite
// takes.
class SelectsViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The ids of the people, in roster order, whose latest evaluation of the production has four or five
    // stars, or else the recommendation "Callback" or "Hold".
    static QStringList shortlist(const QList<Evaluation> &evaluations, const QString &productionId,
                                 const QList<Person> &people);
    // "Ana Ruiz · Take 12".
    static QString favoriteLabel(const Take &take);

    // For QML: the people's own maps of the shortlist.
    Q_INVOKABLE QVariantList shortlist(const QVariantList &evaluations, const QString &productionId,
                                       const QVariantList &people) const;
    // The favourite takes in stored order, each {"id", "label"}.
    Q_INVOKABLE QVariantList favorites(const QVariantList &takes) const;
};
