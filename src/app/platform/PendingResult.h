#pragma once

#include <QFuture>
#include <QPromise>

#include <exception>
#include <optional>
#include <utility>

// The one answer a prompt is waiting for. begin() hands out the future the prompt's coroutine awaits; exactly
// one resume() or fail() settles it, later ones find nothing pending and do nothing. The waiting coroutine
// resumes from the event loop, never inside the call that settles it.
template <typename T> class PendingResult {
public:
    bool isPending() const { return m_promise.has_value(); }

    QFuture<T> begin() {
        m_promise.emplace();
        m_promise->start();
        return m_promise->future();
    }

    bool resume(T value) {
        auto promise = take();
        if (!promise)
            return false;
        promise->addResult(std::move(value));
        promise->finish();
        return true;
    }

    bool fail(std::exception_ptr error) {
        auto promise = take();
        if (!promise)
            return false;
        promise->setException(std::move(error));
        promise->finish();
        return true;
    }

private:
    std::optional<QPromise<T>> take() {
        std::optional<QPromise<T>> promise = std::move(m_promise);
        m_promise.reset();
        return promise;
    }

    std::optional<QPromise<T>> m_promise;
};
