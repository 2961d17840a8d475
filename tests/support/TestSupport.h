#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QStringList>

#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace TestSupportDetail {

// QCoro::waitFor never returns when the task throws, so failures are caught here and rethrown to the test.
template <typename T>
QCoro::Task<void> complete(QCoro::Task<T> &task, std::optional<T> &result, std::exception_ptr &failure,
                           bool &done, QEventLoop &loop) {
    try {
        result.emplace(co_await task);
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> complete(QCoro::Task<void> &task, std::exception_ptr &failure, bool &done,
                                  QEventLoop &loop) {
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace TestSupportDetail

// Runs a coroutine to completion inside a test, spinning the event loop while it waits. What the coroutine
// throws is thrown here.
template <typename T> T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr failure;
    bool done = false;
    auto runner = TestSupportDetail::complete(task, result, failure, done, loop);
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task) {
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    auto runner = TestSupportDetail::complete(task, failure, done, loop);
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

// Lets an operation run while the test acts; `done` turns true when it has ended.
inline QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool &done) {
    co_await task;
    done = true;
}

// Waits until every event posted to this thread so far has been handled: a marker posted behind them comes
// through. A positive end to wait for before checking that something did not happen, in place of a pause.
inline bool handlePostedEvents(int timeoutMs = 30'000) {
    const auto handled = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handled] { *handled = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&handled] { return *handled; }, timeoutMs);
}

// The names in `folder` that match `filters` (all when empty), hidden and system ones included, in order;
// none when there is no such folder.
inline QStringList folderEntries(const QString &folder, const QStringList &filters = {}) {
    QStringList names = QDir(folder).entryList(filters, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                            QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
