#include "ProductionsViewLogic.h"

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
    const double fit = std::floor((width + spacing) / (minimumColumnWidth + spacing));
    return std::max(1, int(std::min(fit, 64.0)));
}
