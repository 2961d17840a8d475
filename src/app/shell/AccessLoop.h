#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class DudidirStore;
struct Workspace;

// The background loop of the window: every 5 seconds it locks an open workspace whose offline access has run
// out (revoked, verified too long ago, or the clock set back), then runs the store's live-room tick. Passes
// are 5 seconds plus the tick's own time apart. It runs while the window's content is shown.
class AccessLoop final : public QObject {
    Q_OBJECT

public:
    using Tick = std::function<QCoro::Task<>()>;
    static constexpr std::chrono::milliseconds defaultInterval{5000};

    // Without a tick a pass only checks access.
    explicit AccessLoop(DudidirStore &store, Tick tick = {},
                        std::chrono::milliseconds interval = defaultInterval, QObject *parent = nullptr);

    // Whether the loop locks this workspace at `now`: when it is marked revoked, when the clock reads more
    // than 120 seconds before its verification or last opening, or more than 72 hours after the
    // verification. A rehearsal is never locked; a comparison with a time that is not a number never locks.
    static bool locks(const Workspace &workspace, double now);

    // Starts the passes; the first comes one interval from now.
    void start();
    // Ends the passes. A stop during the wait between passes still lets that pass run, at once; the loop
    // ends after it.
    void stop();
    bool isRunning() const { return m_running; }

    // One pass: a save the disk refused before tried again, the access check, the lock when it fails, then
    // the tick.
    QCoro::Task<> pass();

signals:
    // A pass has ended.
    void passed();

private:
    QCoro::Task<> runPass();

    DudidirStore &m_store;
    Tick m_tick;
    QTimer m_wait;
    bool m_running = false;
};
