#pragma once

#include "Arrival.h"
#include "JsonRecord.h"
#include "SavedDocument.h"

#include <optional>

// One booked audition on a day's roster, with the talent's details. The three times are ISO 8601 text as the
// service sent them or a room action wrote them; empty text means none.
struct Person {
    QString id;
    QString firstName;
    QString lastName;
    QString role;
    QString dudidirId;
    QString location;
    QString scheduledTime;
    QString checkinTime;
    QString checkoutTime;
    QString status = QStringLiteral("SCHEDULED");
    QString bio;
    QString sides;
    bool detailsSaved = false;
    std::optional<QByteArray> photoData;
    std::optional<QList<SavedDocument>> documents;
    std::optional<bool> rosterAbsent;
    std::optional<QString> checkinToken;

    Person() = default;
    Person(QString id, QString firstName, QString lastName, QString role);

    QString name() const;
    QString initials() const;
    QString publicName() const;
    bool isOnRoster() const;
    Arrival arrival() const;

    bool operator==(const Person &) const = default;
    static const Json::Fields<Person> &jsonFields();
};

// Moved as bytes when a list of them grows: a long roster read back grows its list in place instead of
// copying every person into fresh memory.
Q_DECLARE_TYPEINFO(Person, Q_RELOCATABLE_TYPE);

// A day's roster runs to 10,000 people, and one of them changes at a time.
template <> struct Json::ListOf<Person> { using type = RecordList<Person>; };
