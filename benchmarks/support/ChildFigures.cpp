/*
 * Runs a program as a child process, blocks until it ends and only then turns its collected output
 * into named numbers, with run() going through start() and lines() for the two halves.
 */
#include "ChildFigures.h"

#include <QProcess>
#include <QProcessEnvironment>

void ChildFigures::start(QProcess &child, const QString &program, const QString &dataFolder,
                         const QStringList &arguments) {
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataFolder);
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
}

// `open 12.5` gives ("open", 12.5). Two spaces between name and value make three parts, so that
// line is dropped, and a second word that is no number counts as 0.
QList<std::pair<QByteArray, double>> ChildFigures::lines(const QByteArray &output) {
    QList<std::pair<QByteArray, double>> figures;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            figures.append({parts.at(0), parts.at(1).toDouble()});
    }
    return figures;
}

QHash<QString, double> ChildFigures::run(const QString &program, const QString &dataFolder,
                                         const QStringList &arguments, int limitSeconds) {
    QProcess child;
    start(child, program, dataFolder, arguments);
    // A killed child ends as a crash, so running out of time reaches the same fatal exit below.
    if (!child.waitForFinished(limitSeconds * 1000)) {
        child.kill();
        child.waitForFinished();
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("benchmark: the run %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
    QHash<QString, double> figures;
    for (const auto &[name, value] : lines(child.readAllStandardOutput()))
        figures.insert(QString::fromLatin1(name), value);
    return figures;
}
