#pragma once

#include "Arrival.h"
#include "Person.h"
#include "Production.h"
#include "RecordCount.h"
#include "RecordTally.h"
#include "SessionDay.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Today's page: four headline counts, the first people of the roster, the person in the room with the way
// into recording, and how far the day is prepared for working offline.
class TodayViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // How many people the roster card shows.
    static constexpr qsizetype glanceCount = 6;

    struct Today {
        int scheduled = 0;
        int waiting = 0;
        int completed = 0;
        int localTakes = 0;
        // The ids of the people the roster card shows, in roster order, and of those followed by a divider.
        QStringList glance;
        QStringList dividers;
        // The first person in the room, in roster order.
        std::optional<Person> inRoom;
        bool recordEnabled = false;
        bool rosterSaved = false;
        bool detailsSaved = false;

        bool operator==(const Today &) const = default;
    };

    using QObject::QObject;

    // `people` of the current day, `takeCount` of the current production on every date.
    static Today decide(const RecordList<Person> &people, int takeCount, const std::optional<SessionDay> &day,
                        const std::optional<Production> &production, bool busy);
    // For QML, from the store's maps or its handles (peopleRecords, dayRecord): the fields of Today, with
    // "glance" the shown people's maps, "dividers" one truth value per shown person, and "inRoom" the
    // person's map or null.
    Q_INVOKABLE QVariantMap today(const QVariant &people, int takeCount, const QVariant &day,
                                  const QVariant &production, bool busy) const;
    // A line of the offline preparation card: its symbol and Tone.
    Q_INVOKABLE QString checkSymbol(bool holds) const;
    Q_INVOKABLE QString checkTone(bool holds) const;

private:
    // The people in each arrival state and those whose details are not saved, kept from one change of the
    // day to the next.
    struct Kept {
        RecordTally<Person, Arrival> arrivals;
        RecordCount<Person> unsaved;
    };
    static Today decide(const RecordList<Person> &people, Kept &kept, int takeCount,
                        const std::optional<SessionDay> &day, const std::optional<Production> &production,
                        bool busy);

    mutable Kept m_kept;
};
