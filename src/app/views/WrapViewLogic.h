#pragma once

#include "Arrival.h"
#include "Person.h"
#include "RecordTally.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The wrap page: the day's three headline figures and the live details of its checklist.
class WrapViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Wrap {
        // "3/12": finished auditions of the whole roster.
        QString finished;
        QString takes;
        QString awaiting;
        // How many people are still checked in or in the room, in words.
        QString arrivals;
        QString reconcile;

        bool operator==(const Wrap &) const = default;
    };

    using QObject::QObject;

    static Wrap decide(const RecordList<Person> &people, int takeCount, int pendingCount, bool rehearsal);

    // For QML, from the store's people (peopleRecords): the fields of Wrap.
    Q_INVOKABLE QVariantMap wrap(const QVariant &people, int takeCount, int pendingCount,
                                 bool rehearsal) const;

private:
    static Wrap decide(const QHash<Arrival, int> &arrivals, qsizetype people, int takeCount, int pendingCount,
                       bool rehearsal);

    // The people in each arrival state, kept from one change of the day to the next.
    mutable RecordTally<Person, Arrival> m_arrivals;
};
