#pragma once

#include "Person.h"
#include "Production.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The lobby board: who is in the audition room and who has checked in and waits, by public name only.
class LobbyViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A line of the board: a person, keyed by their id.
    struct Entry {
        QString id;
        // Shared with the roster it came from.
        std::shared_ptr<const Person> person;

        bool operator==(const Entry &other) const {
            return id == other.id && (person == other.person || *person == *other.person);
        }
        // What the line shows: the person's public name.
        QString name() const { return person->publicName(); }
        // The line as QML reads it: "id" and "name", worked out only for a line a view shows.
        QVariantMap map() const;
    };

    struct Board {
        // The line under the welcome.
        QString production;
        QList<Entry> inRoom;
        QList<Entry> checkedIn;
    };

    using QObject::QObject;

    // In the room in roster order; checked in by check-in time, then id, both as plain text, so that the
    // first to arrive leads while the stored times sort as text in time order.
    static Board decide(const RecordList<Person> &people, const std::optional<Production> &production);

    // The same for QML, from the store's people (peopleRecords): a map with "production", and "inRoom" and
    // "checkedIn" for KeyedListModel's `records`.
    Q_INVOKABLE QVariantMap board(const QVariant &people, const QVariant &production) const;
};
