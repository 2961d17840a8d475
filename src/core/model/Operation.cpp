/*
 * Builds a queued operation and lists the members that its JSON form carries. The constructor
 * takes what the work concerns and stamps the id and time itself, while state, attempts, message
 * and the optional flags keep the defaults from the struct.
 */
#include "Operation.h"

#include "Clock.h"
#include "Text.h"

Operation::Operation(QString ownerId, QString productionId, QString auditionId, QString kind,
                     QString entityId)
    : id(Text::newUuid())
    , ownerId(std::move(ownerId))
    , productionId(std::move(productionId))
    , auditionId(std::move(auditionId))
    , kind(std::move(kind))
    , entityId(std::move(entityId))
    , createdAt(Clock::now()) {}

const Json::Fields<Operation> &Operation::jsonFields() {
    // Built on the first call and shared by every later one, so the returned reference stays
    // valid. A member left out of this table has no JSON name here, although operator== still
    // compares it.
    static const Json::Fields<Operation> fields{
        Json::field<&Operation::id>("id"),
        Json::field<&Operation::ownerId>("ownerId"),
        Json::field<&Operation::productionId>("productionId"),
        Json::field<&Operation::auditionId>("auditionId"),
        Json::field<&Operation::kind>("kind"),
        Json::field<&Operation::entityId>("entityId"),
        Json::field<&Operation::createdAt>("createdAt"),
        Json::field<&Operation::state>("state"),
        Json::field<&Operation::attempts>("attempts"),
        Json::field<&Operation::writeStarted>("writeStarted"),
        Json::field<&Operation::confirmCheckIn>("confirmCheckIn"),
        Json::field<&Operation::autoSync>("autoSync"),
        Json::field<&Operation::message>("message"),
        Json::field<&Operation::serverId>("serverId"),
    };
    return fields;
}
