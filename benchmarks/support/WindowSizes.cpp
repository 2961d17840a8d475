/*
 * The same program plays two parts here. As the parent, run() leaves a day on disk for each size
 * and starts the program again with "--size"; as the child, isSize() recognises those arguments
 * and runSize() measures the day. A caller must therefore test isSize() before it calls run(), or
 * the child would start children of its own.
 */
#include "WindowSizes.h"

#include "BenchmarkApp.h"
#include "BenchmarkDay.h"
#include "ChildFigures.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

bool WindowSizes::isSize(int argc, char **argv) {
    return argc == 5 && std::strcmp(argv[1], "--size") == 0;
}

int WindowSizes::runSize(int argc, char **argv, const Measure &measure) {
    // The positions match the list run() passes: people, samples, then the keyring file.
    const int people = QByteArray(argv[2]).toInt();
    const int samples = QByteArray(argv[3]).toInt();
    return BenchmarkApp::measureOnce(argc, argv, QString::fromLocal8Bit(argv[4]),
                                     [&measure, people, samples](QQuickWindow *window, DudidirStore &store) {
                                         measure(window, store, people, samples);
                                     });
}

QHash<int, QHash<QString, double>> WindowSizes::run(int samples, int limitSeconds, int accepted) {
    const QString program = QCoreApplication::applicationFilePath();
    const QTemporaryDir data;
    QHash<int, QHash<QString, double>> figures;
    for (const int people : sizes) {
        const QString folder = data.filePath(QString::number(people));
        // Multiplying before dividing keeps the integer arithmetic exact: 100 people give 30 takes
        // and 10000 give 3000.
        const QString secretsFile = BenchmarkDay::leave(folder, people, people * 3 / 10, accepted);
        figures.insert(people, ChildFigures::run(program, folder,
                                                 {QStringLiteral("--size"), QString::number(people),
                                                  QString::number(samples), secretsFile},
                                                 limitSeconds));
    }
    std::printf(
        "platform %s, %d samples each, %d accepted operations in the queue, medians from the event to the "
        "frame that shows it\n",
        qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"))), samples, accepted);
    return figures;
}
