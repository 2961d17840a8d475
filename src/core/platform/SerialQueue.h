#pragma once

#include "BackgroundTask.h"

#include <QThreadPool>

#include <functional>
#include <utility>

// Work that runs one piece at a time, in the order it was queued, on a thread of its own. A camera keeps its
// configuration, start, stop and frame handling on one such queue, so that none of them needs a lock.
class SerialQueue {
public:
    SerialQueue();
    // Waits for the work already queued.
    ~SerialQueue();
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    // Queues work and returns at once; safe from any thread.
    void post(std::function<void()> work);
    // Queues work and lets a coroutine await its result or its exception.
    template <typename Work> auto run(Work work) { return runInBackgroundOn(&m_pool, std::move(work)); }
    // Blocks until everything queued so far (and whatever that queued meanwhile) has run.
    void drain();

private:
    QThreadPool m_pool;
};
