#include "SelectsViewLogic.h"

#include "RecordVariant.h"
#include "TakeLabels.h"

#include <QHash>
#include <QVariantMap>

QStringList SelectsViewLogic::shortlist(const QList<Evaluation> &evaluations, const QString &productionId,
                                        const QList<Person> &people) {
    // Later evaluations of a person replace earlier ones: only the latest counts.
    QHash<QString, Evaluation> latest;
    for (const Evaluation &evaluation : evaluations) {
        if (evaluation.productionId == productionId)
            latest.insert(evaluation.auditionId, evaluation);
    }
    QStringList out;
    for (const Person &person : people) {
        const auto found = latest.constFind(person.id);
        if (found == latest.cend())
            continue;
        if (found->rating > 3 || found->recommendation == QLatin1String("Callback") ||
            found->recommendation == QLatin1String("Hold"))
            out.append(person.id);
    }
    return out;
}

QString SelectsViewLogic::favoriteLabel(const Take &take) {
    return TakeLabels::title(take);
}

QVariantList SelectsViewLogic::shortlist(const QVariantList &evaluations, const QString &productionId,
                                         const QVariantList &people) const {
    const QStringList ids = shortlist(RecordVariant::records<Evaluation>(evaluations), productionId,
                                      RecordVariant::records<Person>(people));
    QVariantList out;
    for (const QVariant &person : people) {
        if (ids.contains(person.toMap().value(QStringLiteral("id")).toString()))
            out.append(person);
    }
    return out;
}

QVariantList SelectsViewLogic::favorites(const QVariantList &takes) const {
    QVariantList out;
    for (const Take &take : RecordVariant::records<Take>(takes)) {
        if (take.favorite)
            out.append(
                QVariantMap{{QStringLiteral("id"), take.id}, {QStringLiteral("label"), favoriteLabel(take)}});
    }
    return out;
}
