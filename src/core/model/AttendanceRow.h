#pragma once

#include <QString>

// One audition as the service's live attendance reports it: only what merging it into the day reads.
struct AttendanceRow {
    QString id;
    QString status;
    QString checkinTime;
    QString checkoutTime;
};
