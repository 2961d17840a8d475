/*
 * Works out the shortlist and the favourite takes from the store's records. One static function
 * decides who is shortlisted; the list of ids and the handle for QML both start from its result,
 * so they can't disagree.
 */
#include "SelectsViewLogic.h"

#include "RecordVariant.h"
#include "TakeLabels.h"
#include "store/KeyedListModel.h"

#include <QHash>
#include <QVariantMap>

RecordList<Person> SelectsViewLogic::shortlisted(const QList<Evaluation> &evaluations,
                                                 const QString &productionId,
                                                 const RecordList<Person> &people) {
    // Later evaluations of a person replace earlier ones: only the latest counts.
    QHash<QString, Evaluation> latest;
    // "Latest" means last in the list, as no time is compared, so the evaluations must arrive
    // oldest first. A rating of 5 followed by a 2 without "Callback" or "Hold" takes the person
    // off the shortlist.
    for (const Evaluation &evaluation : evaluations) {
        if (evaluation.productionId == productionId)
            latest.insert(evaluation.auditionId, evaluation);
    }
    // Filtering the roster, rather than walking the hash, keeps roster order and drops evaluations
    // whose person is not on it.
    return people.filtered([&latest](const Person &person) {
        const auto found = latest.constFind(person.id);
        // A 4 passes with any recommendation; a 3 passes only with "Callback" or "Hold", matched
        // exactly. Someone without an evaluation fails first, before the iterator is read.
        return found != latest.cend() &&
               (found->rating > 3 || found->recommendation == QLatin1String("Callback") ||
                found->recommendation == QLatin1String("Hold"));
    });
}

QStringList SelectsViewLogic::shortlist(const QList<Evaluation> &evaluations, const QString &productionId,
                                        const RecordList<Person> &people) {
    QStringList ids;
    for (const Person &person : shortlisted(evaluations, productionId, people))
        ids.append(person.id);
    return ids;
}

QString SelectsViewLogic::favoriteLabel(const Take &take) {
    return TakeLabels::title(take);
}

QVariantMap SelectsViewLogic::Favorite::map() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}};
}

QList<SelectsViewLogic::Favorite> SelectsViewLogic::favorites(const RecordList<Take> &takes) {
    QList<Favorite> out;
    for (const Take &take : takes) {
        if (take.favorite)
            out.append({take.id, favoriteLabel(take)});
    }
    return out;
}

QVariant SelectsViewLogic::shortlist(const QVariant &evaluations, const QString &productionId,
                                     const QVariant &people) const {
    return RecordVariant::handle(shortlisted(RecordVariant::records<Evaluation>(evaluations), productionId,
                                             RecordVariant::records<Person>(people)));
}

QVariant SelectsViewLogic::favorites(const QVariant &takes) const {
    return KeyedListModel::handle(favorites(RecordVariant::records<Take>(takes)));
}
