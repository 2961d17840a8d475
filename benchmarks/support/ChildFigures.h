#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class QProcess;

// A benchmark's case run in a fresh process of its own, so that its memory and caches are its own: the
// figures it prints, one `name value` a line.
namespace ChildFigures {

// Starts `program` in `child` with `arguments` and its data folder (XDG_DATA_HOME) at `dataFolder`; its
// errors go to this process's.
void start(QProcess &child, const QString &program, const QString &dataFolder, const QStringList &arguments);
// The figures of `output` in the order printed; lines of another form are left out.
QList<std::pair<QByteArray, double>> lines(const QByteArray &output);
// Runs `program` as `start` does and returns the figures it printed by name (the last of each). The
// benchmark stops when the process fails or has not ended within `limitSeconds`.
QHash<QString, double> run(const QString &program, const QString &dataFolder, const QStringList &arguments,
                           int limitSeconds);

} // namespace ChildFigures
