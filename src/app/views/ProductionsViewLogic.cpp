/*
 * Decides the layout and wording of the productions page from the values QML passes in, without
 * keeping state.
 */
#include "ProductionsViewLogic.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

bool ProductionsViewLogic::showsEmpty(bool hasWorkspace, int productionCount) const {
    return !hasWorkspace || productionCount == 0;
}

QString ProductionsViewLogic::accessBadge(bool canEdit) const {
    return canEdit ? QStringLiteral("Voridez team") : QStringLiteral("View casting");
}

int ProductionsViewLogic::columns(double width, double spacing) const {
    if (!std::isfinite(width) || !std::isfinite(spacing) || width <= 0)
        return 1;
    // Columns have one gap fewer than their count, so one spacing is added before dividing: width
    // 900 with spacing 20 gives 920 / 310, or 2 columns, and 910 gives exactly 3.
    const double fit = std::floor((width + spacing) / (minimumColumnWidth + spacing));
    // The cap comes before the cast, since converting a double too large for int is undefined.
    return std::max(1, int(std::min(fit, 64.0)));
}

QString ProductionsViewLogic::leadingProduction(const QStringList &ids, const QString &currentId) {
    if (ids.isEmpty())
        return {};
    return ids.contains(currentId) ? currentId : ids.first();
}

QString ProductionsViewLogic::leadingProduction(const QVariantList &productions,
                                                const QString &currentId) const {
    QStringList ids;
    ids.reserve(productions.size());
    for (const QVariant &production : productions)
        ids.append(production.toMap().value(QStringLiteral("id")).toString());
    return leadingProduction(ids, currentId);
}
