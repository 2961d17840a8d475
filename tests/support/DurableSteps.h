#pragma once

#include "Posix.h"

#include <QList>
#include <QMutex>
#include <QString>

// Records the durable steps of file writes (Posix::DurableStep) from every thread while it lives, so that a
// test can check that a file was put in place in the order that survives a crash: data written, file
// synchronised, renamed into place, folder synchronised. One recorder at a time; it is made and destroyed
// while no file is being written.
class DurableSteps {
public:
    DurableSteps();
    ~DurableSteps();
    DurableSteps(const DurableSteps &) = delete;
    DurableSteps &operator=(const DurableSteps &) = delete;

    // Empty when `target` was replaced the durable way: a temporary synchronised after its last write and
    // holding as many bytes as the target holds now, then renamed over the target, then the target's folder
    // synchronised. Otherwise what was missing or out of order, followed by the steps recorded.
    QString replaced(const QString &target) const;
    // Empty when the file at `path` (written in place, never renamed) was synchronised after its last write,
    // with every byte written. Otherwise what was missing, followed by the steps recorded.
    QString synced(const QString &path) const;
    // The new names of every rename, oldest first.
    QStringList renamed() const;

private:
    struct Step {
        Posix::DurableStep::Kind kind;
        QString path;   // absolute, through the real folder
        QString target; // renamed: the new name, the same way
        qint64 size = -1;
    };

    void record(const Posix::DurableStep &step);
    QString failure(const QString &what) const;

    Posix::DurableStepObserver m_observer;
    mutable QMutex m_mutex;
    QList<Step> m_steps;
};
