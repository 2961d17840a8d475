/*
 * Turns the store's takes into what the compare page shows: a starting pair, a picker list for
 * each column and the index of a choice within that list. The overloads for QML unpack the takes
 * with RecordVariant and leave the choosing to the static ones, which work on typed records.
 * options() and optionIndex() must agree on the order of entries, since one builds the list and
 * the other only counts through it. The lists built lately stay in m_offered, so asking again with
 * equal takes returns the same handle.
 */
#include "CompareViewLogic.h"

#include "ComparisonControlsLogic.h"
#include "TakeLabels.h"
#include "store/ChoiceListModel.h"
#include "store/DudidirStore.h"
#include "store/RecordVariant.h"

CompareViewLogic::Pair CompareViewLogic::firstPair(const RecordList<Take> &takes,
                                                   const QSet<QString> &comparison) {
    RecordList<Take> chosen;
    for (const Take &take : takes) {
        if (comparison.contains(take.id))
            chosen.append(take);
    }
    // Any count but two, such as one left after a take was removed, falls back to the end of the
    // list: of five takes, mid(3) gives the last two. The max keeps the start at 0 for a single
    // take, which then fills only the left side.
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
    // The same id on both sides leaves one entry, so firstPair() would not restore that pair.
    QSet<QString> ids;
    for (const QString &id : {leftId, rightId}) {
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

QList<CompareViewLogic::Option> CompareViewLogic::options(const RecordList<Take> &takes,
                                                          const QString &excluding) {
    QList<Option> out{{QStringLiteral("Choose a take"), QString()}};
    for (const Take &take : takes) {
        if (take.id != excluding)
            out.append({TakeLabels::title(take), take.id});
    }
    return out;
}

QVariantMap CompareViewLogic::firstPair(const QVariant &takes, const QStringList &comparison) const {
    const Pair pair =
        firstPair(RecordVariant::records<Take>(takes), QSet<QString>(comparison.cbegin(), comparison.cend()));
    return {{QStringLiteral("left"), pair.left}, {QStringLiteral("right"), pair.right}};
}

QVariant CompareViewLogic::options(const QVariant &takes, const QString &excluding) const {
    // Two columns, each with the other's choice left out before and after a change of it.
    constexpr qsizetype kept = 4;
    const RecordList<Take> records = RecordVariant::records<Take>(takes);
    for (qsizetype i = 0; i < m_offered.size(); ++i) {
        // The short id is compared before the whole list of records. A hit moves to the front,
        // which keeps it from being the next one dropped.
        if (m_offered.at(i).excluding == excluding && m_offered.at(i).takes == records) {
            m_offered.move(i, 0);
            return m_offered.first().options;
        }
    }
    QList<ChoiceListModel::Choice> out;
    for (const Option &option : options(records, excluding))
        out.append(option.value.isEmpty() ? ChoiceListModel::none(option.text)
                                          : ChoiceListModel::Choice{option.value, option.text, option.value});
    m_offered.prepend({records, excluding, KeyedListModel::handle(out)});
    if (m_offered.size() > kept)
        m_offered.removeLast();
    return m_offered.first().options;
}

int CompareViewLogic::optionIndex(const QVariant &takes, const QString &excluding,
                                  const QString &chosen) const {
    // Counted as options() lists them, without making their texts: "Choose a take" first, then every take
    // but the excluded one.
    if (chosen.isEmpty())
        return 0;
    // With takes A, B, C and B excluded, C stands at 2. The excluded take is skipped before the
    // match, so choosing it gives 0.
    int index = 1;
    for (const Take &take : RecordVariant::records<Take>(takes)) {
        if (take.id == excluding)
            continue;
        if (take.id == chosen)
            return index;
        ++index;
    }
    return 0;
}

QVariant CompareViewLogic::takeOf(const QVariant &takes, const QString &id) {
    if (!id.isEmpty()) {
        for (const Take &take : RecordVariant::records<Take>(takes)) {
            if (take.id == id)
                return RecordVariant::map(take);
        }
    }
    // QML receives this as null, where an invalid QVariant would arrive as undefined.
    return QVariant::fromValue(nullptr);
}

bool CompareViewLogic::comparable(int takeCount) {
    return takeCount >= 2;
}

void CompareViewLogic::rememberSelection(DudidirStore *store, ReviewPlayback *left, ReviewPlayback *right,
                                         const QString &leftId, const QString &rightId) {
    ComparisonControlsLogic::pauseBoth(left, right);
    if (store)
        store->setComparison(remembered(leftId, rightId));
}
