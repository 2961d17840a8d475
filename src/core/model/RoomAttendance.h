#pragma once

#include "Operation.h"

#include <QSet>
#include <QString>

struct Workspace;

// Which queued operations are attendance (the five room actions), and whether a queued check-in still asks
// the service to send the talent a confirmation.
namespace RoomAttendance {

const QSet<QString> &kinds();

// Whether the live room's own passes deliver the operation: a room action queued to be sent by itself.
bool sentByRoom(const Operation &operation);

// True only for a confirming check-in queued at most 120 seconds before `now` whose person is still waiting
// on the roster of some day of the production.
bool shouldConfirm(const Operation &operation, const Workspace &workspace, double now);

} // namespace RoomAttendance
