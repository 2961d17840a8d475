/*
 * Holds the roster of one production on one date, together with when it was prepared and how many
 * people are expected.
 */
#pragma once

#include "JsonRecord.h"
#include "Person.h"

#include <optional>

// One production's audition date with its roster.
struct SessionDay {
    QString productionId;
    QString date;
    RecordList<Person> people;
    // Empty is a state of its own and does not compare equal to a time of 0.
    std::optional<double> preparedAt;
    int expectedCount = 0;

    SessionDay() = default;
    SessionDay(QString productionId, QString date, RecordList<Person> people,
               std::optional<double> preparedAt, int expectedCount);

    // productionId + ":" + date; never stored.
    QString id() const;

    bool operator==(const SessionDay &) const = default;
    static const Json::Fields<SessionDay> &jsonFields();
};
