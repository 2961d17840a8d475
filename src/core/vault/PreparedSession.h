#pragma once

#include "SessionDay.h"
#include "Take.h"

#include <QList>
#include <QString>

// What preparing a session day for offline work hands back. A caller that does not keep the day removes the
// media of exactly `newMediaIds` again.
struct PreparedSession {
    SessionDay day;
    // The day's earlier recordings, each sealed in the vault.
    RecordList<Take> takes;
    // Media this preparation stored for the first time, in the order their ids were made.
    QStringList newMediaIds;

    bool operator==(const PreparedSession &) const = default;
};
