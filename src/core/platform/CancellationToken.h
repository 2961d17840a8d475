#pragma once

#include <atomic>
#include <memory>

// An explicit way to stop long media work from another thread. Copies share one flag: the caller keeps one
// copy and cancels it, the worker polls its own copy between steps.
class CancellationToken {
public:
    CancellationToken()
        : m_flag(std::make_shared<std::atomic_bool>(false)) {}

    void cancel() { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};
