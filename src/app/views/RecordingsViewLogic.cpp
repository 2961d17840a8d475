/*
 * Turns takes into the texts of their cards and limits the comparison to two takes. The order is
 * reversed in two ways: cards() walks the list backwards and builds all cards at once, while
 * newestFirst() hands QML the reversed records, whose cards are then built one at a time through
 * the same static card(). Ticking a box goes through choose(), which works on a copy of the set
 * and returns either a new set or an error, and setCompared() writes one of the two to the store.
 */
#include "RecordingsViewLogic.h"

#include "RecordVariant.h"
#include "TakeLabels.h"
#include "store/DudidirStore.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {
// The narrowest a take's card gets.
constexpr qreal cardWidth = 270;
} // namespace

QList<RecordingsViewLogic::Card> RecordingsViewLogic::cards(const RecordList<Take> &takes) {
    QList<Card> out;
    out.reserve(takes.size());
    for (auto take = takes.crbegin(); take != takes.crend(); ++take)
        out.append(card(*take));
    return out;
}

RecordingsViewLogic::Card RecordingsViewLogic::card(const Take &take) {
    const QString number = QString::number(take.number);
    return Card{take.id,
                take.talentName,
                TakeLabels::caption(take),
                status(take),
                QStringLiteral("Play ") + take.talentName + QStringLiteral(", take ") + number,
                take.favorite};
}

QString RecordingsViewLogic::status(const Take &take) {
    if (take.downloadReference)
        return QStringLiteral("Downloaded \u00B7 available offline");
    if (take.serverId)
        return QStringLiteral("Accepted by ORV");
    return QStringLiteral("Saved on this computer");
}

RecordingsViewLogic::Choice RecordingsViewLogic::choose(const QSet<QString> &comparison,
                                                        const QString &takeId, bool compared) {
    QSet<QString> next = comparison;
    if (!compared) {
        next.remove(takeId);
        return {next, std::nullopt};
    }
    // The size is tested before membership, so with two takes chosen every tick is refused, also
    // for a take already in the set. Unticking never gets this far.
    if (comparison.size() >= 2)
        return {comparison, QStringLiteral("Choose up to two takes for comparison.")};
    next.insert(takeId);
    return {next, std::nullopt};
}

bool RecordingsViewLogic::comparable(const QSet<QString> &comparison) {
    return comparison.size() == 2;
}

int RecordingsViewLogic::columns(qreal width, qreal spacing) {
    // Written as a negation so that a NaN width also ends here, as does the zero width of a page
    // not yet laid out.
    if (!(width > 0))
        return 1;
    // Between n columns lie only n - 1 gaps, so one spacing is added to the width to let each
    // column count as 270 plus a gap. With spacing 20, a width of 850 gives 870 / 290 = 3 columns,
    // and 849 gives 2.
    return std::max(1, int(std::floor((width + spacing) / (cardWidth + spacing))));
}

QVariant RecordingsViewLogic::newestFirst(const QVariant &takes) const {
    RecordList<Take> ordered = RecordVariant::records<Take>(takes);
    ordered.reverse();
    return RecordVariant::handle(ordered);
}

QVariantMap RecordingsViewLogic::card(const QVariant &take) const {
    const std::optional<Take> record = RecordVariant::record<Take>(take);
    if (!record)
        return {};
    const Card shown = card(*record);
    // A Take held directly in the variant is converted to a map for "take"; any other accepted
    // form is passed on as it came.
    return {{QStringLiteral("id"), shown.id},
            {QStringLiteral("talentName"), shown.talentName},
            {QStringLiteral("caption"), shown.caption},
            {QStringLiteral("status"), shown.status},
            {QStringLiteral("playLabel"), shown.playLabel},
            {QStringLiteral("favorite"), shown.favorite},
            {QStringLiteral("take"),
             take.metaType() == QMetaType::fromType<Take>() ? QVariant(RecordVariant::map(*record)) : take}};
}

bool RecordingsViewLogic::comparable(const QStringList &comparison) const {
    // The set drops duplicates, so a list naming the same take twice counts as one and cannot be
    // compared.
    return comparable(QSet<QString>(comparison.cbegin(), comparison.cend()));
}

void RecordingsViewLogic::setCompared(DudidirStore *store, const QString &takeId, bool compared) const {
    if (!store)
        return;
    const Choice choice = choose(store->comparison(), takeId, compared);
    if (choice.error)
        store->setError(choice.error);
    else
        store->setComparison(choice.comparison);
}
