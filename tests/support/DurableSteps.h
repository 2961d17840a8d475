#pragma once

#include "Posix.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>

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
    // Empty when the folder `target` was put in place whole: every file it holds now was put in place the
    // durable way (as replaced() checks) inside a folder of its own, which was then renamed to `target`, and
    // the folder holding `target` synchronised after that.
    QString placedFolder(const QString &target) const;
    // Empty when the file at `path` (written in place, never renamed) was synchronised after its last write,
    // with every byte written. Otherwise what was missing, followed by the steps recorded.
    QString synced(const QString &path) const;
    // The new names of every rename, oldest first.
    QStringList renamed() const;
    // While `code` is not 0, every synchronisation of a folder fails with it after the fact, as on a disk
    // that cannot make a rename durable.
    void refuseFolderSyncs(int code) { m_folderRefusal.store(code); }

private:
    struct Step {
        Posix::DurableStep::Kind kind;
        QString path;   // absolute, through the real folder
        QString target; // renamed: the new name, the same way
        qint64 size = -1;
    };

    void record(const Posix::DurableStep &step);
    // replaced() for the file `name` (normalized) holding `size` bytes, among the steps before `before`; the
    // caller holds the mutex.
    QString replacedAs(const QString &name, qint64 size, qsizetype before) const;
    QString failure(const QString &what) const;

    Posix::DurableStepObserver m_observer;
    std::atomic<int> m_folderRefusal{0};
    mutable QMutex m_mutex;
    QList<Step> m_steps;
};
