#pragma once

#include <QCoroTask>

#include <QTest>

// Runs a coroutine to completion inside a test, spinning the event loop while it waits.
template <typename T>
T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}
