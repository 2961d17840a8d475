#pragma once

#include "Evaluation.h"
#include "Person.h"
#include "Take.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The selects page: the shortlist worked out from the evaluations saved on this device, and the favourite
// takes.
class SelectsViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A favourite take: its id and label.
    struct Favorite {
        QString id;
        QString label;

        bool operator==(const Favorite &) const = default;
        // The line as QML reads it: "id" and "label".
        QVariantMap map() const;
    };

    using QObject::QObject;

    // The people, in roster order, whose latest evaluation of the production has four or five stars, or else
    // the recommendation "Callback" or "Hold".
    static RecordList<Person> shortlisted(const QList<Evaluation> &evaluations, const QString &productionId,
                                          const RecordList<Person> &people);
    // Their ids.
    static QStringList shortlist(const QList<Evaluation> &evaluations, const QString &productionId,
                                 const RecordList<Person> &people);
    // "Ana Ruiz · Take 12".
    static QString favoriteLabel(const Take &take);

    static QList<Favorite> favorites(const RecordList<Take> &takes);

    // For QML, from the store's evaluations, people and takes (evaluationRecords, peopleRecords,
    // takeRecords), for KeyedListModel's `records`: the shortlisted people, and the favourite takes in stored
    // order.
    Q_INVOKABLE QVariant shortlist(const QVariant &evaluations, const QString &productionId,
                                   const QVariant &people) const;
    Q_INVOKABLE QVariant favorites(const QVariant &takes) const;
};
