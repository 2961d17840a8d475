#pragma once

#include "Posix.h"

#include <QSemaphore>
#include <QString>

#include <atomic>

// Holds the first write of a plain copy in a vault folder ("playback-…", which imports and playback copies
// are written as) just before it is synchronised, until release(): the copy is under way off the main thread
// while the test acts. One at a time; it is made and destroyed while no file is being written.
class HeldCopy {
public:
    explicit HeldCopy(QString root);
    ~HeldCopy();
    HeldCopy(const HeldCopy &) = delete;
    HeldCopy &operator=(const HeldCopy &) = delete;

    bool reached() const { return m_reached; }
    void release();

private:
    QString m_root;
    std::atomic<bool> m_reached = false;
    std::atomic<bool> m_released = false;
    QSemaphore m_gate;
    const Posix::DurableStepObserver m_observer;
};
