#pragma once

#include <QTest>

// A test goes on only from a step that held. Qt Test's checks return from the function they are written in,
// so a failed check inside a helper, or an item that was not found, would otherwise let the test function
// carry on with what is not there, and a null pointer ends the whole program instead of failing one test.

// What the expression given (a pointer: an item found by name, a child, a record) gives, for use at once.
// When it is null the running test function fails there, saying what was looked for, and returns.
#define FOUND(...)                                                                                           \
    ({                                                                                                       \
        auto *const found_ = (__VA_ARGS__);                                                                  \
        if (!QTest::qVerify(found_ != nullptr, #__VA_ARGS__, "found nothing", __FILE__, __LINE__))           \
            return;                                                                                          \
        found_;                                                                                              \
    })

// Runs the call given, to a helper that checks with QVERIFY or QCOMPARE, and returns from the running test
// function when one of its checks failed.
#define CHECKED(...)                                                                                         \
    do {                                                                                                     \
        __VA_ARGS__;                                                                                         \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)
