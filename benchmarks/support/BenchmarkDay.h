#pragma once

#include <QString>
#include <QStringList>

// The day the application benchmarks restore: one production with one session day of `people` people and
// `takes` takes, as an earlier run on this machine would have left it.
namespace BenchmarkDay {

inline const QString owner = QStringLiteral("benchmark-owner");
inline const QString productionId = QStringLiteral("p-1");

// Saves the verified workspace in the owner's vault under `dataFolder` and records the owner as the one
// signed in last in a keyring of its own, which it writes to a file in that folder for the application
// (FileSecrets); returns that file's path. Of every ten people, two are checked in and one is done; the rest
// are scheduled. Takes belong to every third person from the top. With `accepted`, the queue holds that many
// room actions the service accepted earlier in the day, as at the end of a long day. Leaves this process's
// data folder (XDG_DATA_HOME) at `dataFolder` and its keyring at that of the day.
QString leave(const QString &dataFolder, int people, int takes, int accepted = 0);

// Whether the person at `index` of the roster is left scheduled: the people a check-in may move.
bool scheduled(int index);
// The id of the person at `index` of the roster.
QString personId(int index);
// The full name ("First Last") of the person at `index`, as the roster shows it.
QString personName(int index);

} // namespace BenchmarkDay
