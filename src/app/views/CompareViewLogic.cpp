#include "CompareViewLogic.h"

#include "ComparisonControlsLogic.h"
#include "TakeLabels.h"
#include "store/DudidirStore.h"
#include "store/RecordVariant.h"

CompareViewLogic::Pair CompareViewLogic::firstPair(const QList<Take> &takes,
                                                   const QSet<QString> &comparison) {
    QList<Take> chosen;
    for (const Take &take : takes) {
        if (comparison.contains(take.id))
            chosen.append(take);
    }
    if (chosen.size() != 2)
        chosen = takes.mid(std::max<qsizetype>(0, takes.size() - 2));
    Pair pair;
    if (!chosen.isEmpty())
        pair.left = chosen[0].id;
    if (chosen.size() > 1)
        pair.right = chosen[1].id;
    return pair;
}

QSet<QString> CompareViewLogic::remembered(const QString &leftId, const QString &rightId) {
    QSet<QString> ids;
    for (const QString &id : {leftId, rightId}) {
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

QList<CompareViewLogic::Option> CompareViewLogic::options(const QList<Take> &takes,
                                                          const QString &excluding) {
    QList<Option> out{{QStringLiteral("Choose a take"), QString()}};
    for (const Take &take : takes) {
        if (take.id != excluding)
            out.append({TakeLabels::title(take), take.id});
    }
    return out;
}

QVariantMap CompareViewLogic::firstPair(const QVariantList &takes, const QStringList &comparison) const {
    const Pair pair =
        firstPair(RecordVariant::records<Take>(takes), QSet<QString>(comparison.cbegin(), comparison.cend()));
    return {{QStringLiteral("left"), pair.left}, {QStringLiteral("right"), pair.right}};
}

QVariantList CompareViewLogic::options(const QVariantList &takes, const QString &excluding) const {
    QVariantList out;
    for (const Option &option : options(RecordVariant::records<Take>(takes), excluding))
        out.append(
            QVariantMap{{QStringLiteral("text"), option.text}, {QStringLiteral("value"), option.value}});
    return out;
}

int CompareViewLogic::optionIndex(const QVariantList &takes, const QString &excluding,
                                  const QString &chosen) const {
    const QList<Option> offered = options(RecordVariant::records<Take>(takes), excluding);
    for (qsizetype i = 0; i < offered.size(); ++i) {
        if (offered[i].value == chosen)
            return int(i);
    }
    return 0;
}

QVariant CompareViewLogic::takeOf(const QVariantList &takes, const QString &id) {
    if (!id.isEmpty()) {
        for (const QVariant &take : takes) {
            if (take.toMap().value(QStringLiteral("id")).toString() == id)
                return take;
        }
    }
    return QVariant::fromValue(nullptr);
}

bool CompareViewLogic::comparable(const QVariantList &takes) {
    return takes.size() >= 2;
}

void CompareViewLogic::rememberSelection(DudidirStore *store, ReviewPlayback *left, ReviewPlayback *right,
                                         const QString &leftId, const QString &rightId) {
    ComparisonControlsLogic::pauseBoth(left, right);
    if (store)
        store->setComparison(remembered(leftId, rightId));
}
