/*
 * Builds the scan rule on the edit rule, so that whatever blocks editing, a missing production
 * included, blocks scanning too.
 */
#include "ChangeRules.h"

namespace ChangeRules {

bool mayEdit(const std::optional<Production> &production, bool busy) {
    return production && production->canEdit && !busy;
}

bool mayScan(const std::optional<Production> &production, const std::optional<SessionDay> &day, bool busy) {
    return mayEdit(production, busy) && day && day->preparedAt.has_value();
}

} // namespace ChangeRules
