#pragma once

#include "Workspace.h"

#include <QString>

#include <functional>

// A small signed-in workspace for the rule tests: one editable and one read-only production, and a day whose
// roster holds one person in each room state plus one who left the roster.
namespace WorkspaceFixture {

constexpr double now = 1772618400; // 2026-03-04T10:00:00Z
inline const QString owner = QStringLiteral("owner-1");
inline const QString production = QStringLiteral("p-1");
inline const QString readOnly = QStringLiteral("p-ro");
inline const QString date = QStringLiteral("2026-03-04");

// Person ids by state: "a-scheduled" (scheduled at `now`), "a-waiting", "a-room", "a-done", "a-noshow",
// "a-absent" (scheduled, off the roster), and "r-1" on the read-only production's day.
Workspace workspace();
Person person(const QString &id, const QString &status = QStringLiteral("SCHEDULED"),
              const QString &checkin = {}, const QString &checkout = {});
Operation operation(const QString &audition, const QString &kind, double createdAt,
                    Delivery state = Delivery::pending);

// The first person with that id on any day; the test fails hard when there is none.
const Person &personOf(const Workspace &workspace, const QString &id);
Person &personOf(Workspace &workspace, const QString &id);

// Runs `rule` and names its outcome: "ok", "expired", "scope", "changed", "refused", or the invalid sentence.
QString outcome(const std::function<void()> &rule);

// Fixes Clock::now() for the lifetime of the guard.
class FixedClock {
public:
    explicit FixedClock(double time = now);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;
};

} // namespace WorkspaceFixture
