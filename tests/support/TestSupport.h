#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QSemaphore>
#include <QStringList>
#include <QTimer>

#include <QTest>

#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <type_traits>

// A task or an operation that did not end within the time a test gave it. The test has already been failed
// with the message where it waited; this only leaves the test function.
struct WaitTimedOut : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How long runTask() waits for a task by default: generous, since on a loaded machine under the sanitizers a
// render or a sync may take minutes, yet well inside the function watchdog (tests/CMakeLists.txt), so that a
// task that never ends fails with the place it was awaited rather than with the watchdog's stacks.
constexpr int taskPatience = 300'000;

namespace TestSupportDetail {

// How a task awaited by runTask() ended. Shared with the coroutine that awaits it, which outlives runTask()
// when the task does not end in time and may still be resumed later.
struct Ending {
    std::exception_ptr failure;
    bool done = false;
    QEventLoop *loop = nullptr;

    void finish() {
        done = true;
        if (loop)
            loop->quit();
    }
};

// The same with what the task returned.
template <typename T> struct Completion : Ending { std::optional<T> result; };

template <> struct Completion<void> : Ending {};

// QCoro::waitFor never returns when the task throws, so failures are caught here and rethrown to the test.
template <typename T>
QCoro::Task<void> complete(QCoro::Task<T> task, std::shared_ptr<Completion<T>> completion) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            completion->result.emplace(co_await task);
    } catch (...) {
        completion->failure = std::current_exception();
    }
    completion->finish();
}

// Spins the event loop until `completion` is done or `timeoutMs` have passed; fails the test where it waited
// and throws WaitTimedOut when the task did not end.
inline void await(const std::shared_ptr<Ending> &completion, int timeoutMs,
                  const std::source_location &where) {
    if (!completion->done) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(timeoutMs);
        completion->loop = &loop;
        loop.exec();
        completion->loop = nullptr;
    }
    if (!completion->done) {
        const QByteArray message =
            "The task did not end within " + QByteArray::number(timeoutMs / 1000.0) + " s";
        QTest::qFail(message.constData(), where.file_name(), int(where.line()));
        throw WaitTimedOut(message.toStdString());
    }
    if (completion->failure)
        std::rethrow_exception(completion->failure);
}

} // namespace TestSupportDetail

// Runs a coroutine to completion inside a test, spinning the event loop while it waits. What the coroutine
// throws is thrown here. A task that has not ended after `timeoutMs` fails the test at the caller's line.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = taskPatience,
          const std::source_location &where = std::source_location::current()) {
    auto completion = std::make_shared<TestSupportDetail::Completion<T>>();
    // The runner keeps itself and `task` alive until the task ends, even when this gives up on it.
    TestSupportDetail::complete(std::move(task), completion);
    TestSupportDetail::await(completion, timeoutMs, where);
    if constexpr (!std::is_void_v<T>)
        return std::move(*completion->result);
}

// Lets an operation run while the test acts; `done` turns true when it has ended.
inline QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool &done) {
    co_await task;
    done = true;
}

// How long a fake holds one of the program's worker threads at most, waiting for the test to let it go.
constexpr int holdPatience = 600'000;

// Takes one from `gate` on a worker thread that a fake holds for the test. A test that never lets it go (it
// failed first, or the program never cancelled what it started) ends the process here, naming `what`, rather
// than leaving a thread that the process would wait for at its end.
inline void awaitRelease(QSemaphore &gate, const char *what) {
    if (!gate.tryAcquire(1, holdPatience))
        qFatal("%s was not let go within %d s", what, holdPatience / 1000);
}

// Waits until every event posted to this thread so far has been handled: a marker posted behind them comes
// through. A positive end to wait for before checking that something did not happen, in place of a pause.
// False, with the test failed at the caller's line, when the marker did not come within `timeoutMs`.
inline bool handlePostedEvents(int timeoutMs = 30'000,
                               const std::source_location &where = std::source_location::current()) {
    const auto handled = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handled] { *handled = true; }, Qt::QueuedConnection);
    if (QTest::qWaitFor([&handled] { return *handled; }, timeoutMs))
        return true;
    QTest::qFail("The events posted were not handled in time.", where.file_name(), int(where.line()));
    return false;
}

// The names in `folder` that match `filters` (all when empty), hidden and system ones included, in order;
// none when there is no such folder.
inline QStringList folderEntries(const QString &folder, const QStringList &filters = {}) {
    QStringList names = QDir(folder).entryList(filters, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                            QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
