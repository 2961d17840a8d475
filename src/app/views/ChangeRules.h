#pragma once

#include "Production.h"
#include "SessionDay.h"

#include <optional>

// When the room's commands that change a person's record may run. Viewing and navigation never depend on
// these: they stay open to view-only productions.
namespace ChangeRules {

// A current production that the account may edit, while no long store operation runs.
bool mayEdit(const std::optional<Production> &production, bool busy);
// Editing as above, on a current day that was saved for offline work: scans work only from a saved roster.
bool mayScan(const std::optional<Production> &production, const std::optional<SessionDay> &day, bool busy);

} // namespace ChangeRules
