/*
 * Fills an evaluation from its parts and lists the members that take part in its JSON form, each
 * with its key.
 */
#include "Evaluation.h"

// serverId is not a parameter, so an evaluation made here starts with that member's default.
Evaluation::Evaluation(QString id, QString productionId, QString auditionId, int rating, QString notes,
                       QString recommendation, QList<QString> strengths)
    : id(std::move(id))
    , productionId(std::move(productionId))
    , auditionId(std::move(auditionId))
    , rating(rating)
    , notes(std::move(notes))
    , recommendation(std::move(recommendation))
    , strengths(std::move(strengths)) {}

const Json::Fields<Evaluation> &Evaluation::jsonFields() {
    // Built once, on first use. A new member needs an entry here, or it is left out of the JSON.
    static const Json::Fields<Evaluation> fields{
        Json::field<&Evaluation::id>("id"),
        Json::field<&Evaluation::productionId>("productionId"),
        Json::field<&Evaluation::auditionId>("auditionId"),
        Json::field<&Evaluation::rating>("rating"),
        Json::field<&Evaluation::notes>("notes"),
        Json::field<&Evaluation::recommendation>("recommendation"),
        Json::field<&Evaluation::strengths>("strengths"),
        Json::field<&Evaluation::serverId>("serverId"),
    };
    return fields;
}
