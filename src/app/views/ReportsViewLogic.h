#pragma once

#include "Arrival.h"
#include "Person.h"
#include "RecordTally.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The reports page: how many people of the day are in each arrival state, with the share of each bar, and how
// many were booked per role.
class ReportsViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct ArrivalLine {
        QString label;
        int count = 0;
        // The bar's total: the number of people, or 1 when there are none.
        int total = 1;
        QString tone;

        bool operator==(const ArrivalLine &) const = default;
    };
    struct RoleLine {
        QString role;
        QString count;
        // The line's key among the lines: the role, which may be empty, under a prefix.
        QString id;

        bool operator==(const RoleLine &) const = default;
        // The line as QML reads it: "role" and "count".
        QVariantMap map() const;
    };

    using QObject::QObject;

    // All five states, in their order, also those with nobody in them.
    static QList<ArrivalLine> arrivals(const RecordList<Person> &people);
    // One line per distinct role, sorted by the text's code points (case-sensitive; an empty role first).
    static QList<RoleLine> roles(const RecordList<Person> &people);

    // For QML, from the store's people (peopleRecords): the arrival lines as maps with the fields above, and
    // the role lines for KeyedListModel's `records`.
    Q_INVOKABLE QVariantList arrivals(const QVariant &people) const;
    Q_INVOKABLE QVariant roles(const QVariant &people) const;
    // The report's suggested file: the store's name for it in the folder where its save dialog starts
    // (DialogFolders).
    Q_INVOKABLE QUrl reportFile(const QUrl &folder, const QString &name) const;

private:
    static QList<ArrivalLine> arrivals(const QHash<Arrival, int> &counted, qsizetype people);
    static QList<RoleLine> roles(const QHash<QString, int> &counted);

    // The people in each arrival state and of each role, kept from one change of the day to the next.
    mutable RecordTally<Person, Arrival> m_arrivals;
    mutable RecordTally<Person, QString> m_roles;
};
