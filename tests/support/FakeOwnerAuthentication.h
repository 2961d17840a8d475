#pragma once

// For the application's tests only (tst_app_*), like StoreHarness.h.

#include "platform/OwnerAuthentication.h"
#include "platform/PendingResult.h"

#include <QCoroFuture>
#include <QStringList>

#include <optional>

// The device owner as a test plays them: available or not, and each question answered at once with `answer`,
// or, while `answer` is empty, left waiting until the test calls settle().
class FakeOwnerAuthentication : public OwnerAuthentication {
public:
    // A question still waiting ends as not completed, as the real dialog's does when it goes away.
    ~FakeOwnerAuthentication() override { m_pending.resume(false); }

    bool isAvailable() override {
        ++availabilityChecks;
        return available;
    }

    QCoro::Task<bool> authenticate(QString reason) override {
        reasons.append(reason);
        if (answer)
            co_return *answer;
        QFuture<bool> waiting = m_pending.begin();
        co_return co_await waiting;
    }

    bool isWaiting() const { return m_pending.isPending(); }
    void settle(bool completed) { m_pending.resume(completed); }

    bool available = true;
    std::optional<bool> answer = true;
    int availabilityChecks = 0;
    // The reason of every question asked, in order.
    QStringList reasons;

private:
    PendingResult<bool> m_pending;
};
