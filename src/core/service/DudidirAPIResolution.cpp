/*
 * Finds the feedback entries on the service that agree with a local evaluation, so that an
 * operation can be matched to what the service already holds. resolutionChoices checks the
 * operation against the workspace, reads the audition and keeps the id and creation time of each
 * entry that matches accepts. The list may be empty or hold several entries.
 */
#include "DudidirAPI.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Workspace.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace {

// A list of texts; a missing member or any element that is not text reads as no strengths at all.
QSet<QString> strengthSet(const QJsonValue &value) {
    // A set, so order and repetition do not count: "a", "b", "a" equals "b", "a".
    QSet<QString> strengths;
    const QJsonArray list = value.toArray();
    for (const QJsonValue &element : list) {
        if (!element.isString())
            return {};
        strengths.insert(element.toString());
    }
    return strengths;
}

// Whether the service's entry is the local evaluation as this account would have written it.
bool matches(const QJsonObject &entry, const QString &owner, const Evaluation &local) {
    const QJsonValue rating = entry.value(QLatin1String("rating"));
    return DudidirAPI::text(entry.value(QLatin1String("userId"))) == owner && rating.isDouble() &&
           rating.toDouble() == double(local.rating) &&
           DudidirAPI::text(entry.value(QLatin1String("notes"))) == local.notes &&
           strengthSet(entry.value(QLatin1String("strengths"))) ==
               QSet<QString>(local.strengths.cbegin(), local.strengths.cend()) &&
           DudidirAPI::text(entry.value(QLatin1String("category"))) == QLatin1String("PERFORMANCE") &&
           !DudidirAPI::text(entry.value(QLatin1String("id"))).isEmpty();
}

} // namespace

QCoro::Task<QList<ResolutionChoice>> DudidirAPI::resolutionChoices(Operation operation, Workspace workspace) {
    const auto local = std::find_if(workspace.evaluations.cbegin(), workspace.evaluations.cend(),
                                    [&](const Evaluation &e) { return e.id == operation.entityId; });
    // The end of the list is ruled out here, before the iterator is read below.
    if (!ownsOperation(workspace, operation) || operation.kind != QLatin1String("feedback") ||
        local == workspace.evaluations.cend())
        throw DudidirError::scope();
    const Evaluation evaluation = *local;
    // Asked before the request, with the present time, so authorization comes ahead of any reading
    // from the service.
    workspace.authorize(operation.productionId, true, Clock::now());

    QCoro::Task<QJsonObject> reading = readAudition(operation);
    const QJsonObject audition = co_await reading;
    QList<ResolutionChoice> choices;
    for (const QJsonObject &entry : items(audition.value(QLatin1String("feedback")))) {
        if (matches(entry, workspace.ownerId, evaluation))
            choices.append(ResolutionChoice{text(entry.value(QLatin1String("id"))),
                                            text(entry.value(QLatin1String("createdAt")))});
    }
    co_return choices;
}
