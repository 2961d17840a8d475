#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs blocking work on `pool` and lets a coroutine await it. QFuture only carries QException subclasses
// across threads, so any exception is captured here and rethrown in the awaiting coroutine.
//
// Start the task in its own statement and await it afterwards (`auto task = runInBackground(...); co_await
// task;`): g++ 12 destroys the captures of a lambda written inside a co_await expression twice.
template <typename Work>
auto runInBackgroundOn(QThreadPool *pool, Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        QFuture<std::exception_ptr> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr();
            } catch (...) {
                return std::current_exception();
            }
        });
        std::exception_ptr failure = co_await future;
        if (failure)
            std::rethrow_exception(failure);
    } else {
        using Outcome = std::pair<std::optional<Result>, std::exception_ptr>;
        QFuture<Outcome> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
            Outcome out;
            try {
                out.first.emplace(work());
            } catch (...) {
                out.second = std::current_exception();
            }
            return out;
        });
        Outcome outcome = co_await future;
        if (outcome.second)
            std::rethrow_exception(outcome.second);
        co_return std::move(*outcome.first);
    }
}

// Runs blocking file, image or media work on the application's thread pool (see runInBackgroundOn()).
template <typename Work> auto runInBackground(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    return runInBackgroundOn(QThreadPool::globalInstance(), std::move(work));
}
