/*
 * Builds a new take stamped with the current time and maps takes to and from JSON. The stamp is
 * among the mapped fields, so it is kept with the record.
 */
#include "Take.h"

#include "Clock.h"

// The time is that of construction, so a take built later than its recording carries the later
// time. Favorite and recovered start false, and the download reference, server id and slate start
// empty; a caller that has them sets them afterwards.
Take::Take(QString id, QString productionId, QString auditionId, QString talentName, QString role, int number,
           double duration, QString fileName, QString encryptedName)
    : id(std::move(id))
    , productionId(std::move(productionId))
    , auditionId(std::move(auditionId))
    , talentName(std::move(talentName))
    , role(std::move(role))
    , number(number)
    , duration(duration)
    , capturedAt(Clock::now())
    , fileName(std::move(fileName))
    , encryptedName(std::move(encryptedName)) {}

const Json::Fields<Take> &Take::jsonFields() {
    static const Json::Fields<Take> fields{
        Json::field<&Take::id>("id"),
        Json::field<&Take::productionId>("productionId"),
        Json::field<&Take::auditionId>("auditionId"),
        Json::field<&Take::talentName>("talentName"),
        Json::field<&Take::role>("role"),
        Json::field<&Take::number>("number"),
        Json::field<&Take::duration>("duration"),
        Json::field<&Take::capturedAt>("capturedAt"),
        Json::field<&Take::fileName>("fileName"),
        Json::field<&Take::encryptedName>("encryptedName"),
        Json::field<&Take::favorite>("favorite"),
        Json::field<&Take::recovered>("recovered"),
        Json::field<&Take::downloadReference>("downloadReference"),
        Json::field<&Take::serverId>("serverId"),
        Json::field<&Take::slate>("slate"),
    };
    return fields;
}
