/*
 * Builds a production's day with its roster, derives the day's id and maps the stored members to
 * JSON names.
 */
#include "SessionDay.h"

SessionDay::SessionDay(QString productionId, QString date, RecordList<Person> people,
                       std::optional<double> preparedAt, int expectedCount)
    : productionId(std::move(productionId))
    , date(std::move(date))
    , people(std::move(people))
    , preparedAt(preparedAt)
    , expectedCount(expectedCount) {}

// Computed from the two members at each call, so it follows any change to them; "p1" and
// "2030-01-02" give "p1:2030-01-02".
QString SessionDay::id() const {
    return productionId + u':' + date;
}

const Json::Fields<SessionDay> &SessionDay::jsonFields() {
    static const Json::Fields<SessionDay> fields{
        Json::field<&SessionDay::productionId>("productionId"),
        Json::field<&SessionDay::date>("date"),
        Json::field<&SessionDay::people>("people"),
        Json::field<&SessionDay::preparedAt>("preparedAt"),
        Json::field<&SessionDay::expectedCount>("expectedCount"),
    };
    return fields;
}
