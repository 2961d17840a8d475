#include "AccessLoop.h"

#include "Clock.h"
#include "DudidirError.h"
#include "Workspace.h"
#include "store/DudidirStore.h"

#include <QPointer>

namespace {
// How far the clock may read before a recorded time before we suspect it was set back.
constexpr double clockTolerance = 120;
// How long the workspace stays open without the service verifying it (72 hours).
constexpr double offlineWindow = 259200;
} // namespace

AccessLoop::AccessLoop(DudidirStore &store, Tick tick, std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_tick(std::move(tick)) {
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    m_wait.setInterval(interval);
    connect(&m_wait, &QTimer::timeout, this, [this] { runPass(); });
}

bool AccessLoop::locks(const Workspace &workspace, double now) {
    if (workspace.rehearsal)
        return false;
    if (workspace.accessRevoked == true)
        return true;
    // Strict comparisons, each false when a time is not a number.
    return now < workspace.verifiedAt - clockTolerance || now < workspace.lastOpenedAt - clockTolerance ||
           now - workspace.verifiedAt > offlineWindow;
}

void AccessLoop::start() {
    if (m_running)
        return;
    m_running = true;
    m_wait.start();
}

void AccessLoop::stop() {
    if (!m_running)
        return;
    m_running = false;
    if (m_wait.isActive()) {
        m_wait.stop();
        runPass();
    }
}

QCoro::Task<> AccessLoop::runPass() {
    QPointer<AccessLoop> self(this);
    co_await pass();
    if (!self)
        co_return;
    emit passed();
    if (m_running)
        m_wait.start();
}

QCoro::Task<> AccessLoop::pass() {
    // Work that opened on a full or read-only disk is saved as soon as the disk takes it.
    m_store.saveIfBehind();
    const std::optional<Workspace> &workspace = m_store.workspace();
    if (workspace && locks(*workspace, Clock::now())) {
        m_store.revokeAccess();
        m_store.setError(DudidirError::expired().errorDescription());
    }
    if (m_tick) {
        QPointer<AccessLoop> self(this);
        auto tick = m_tick();
        co_await tick;
        if (!self)
            co_return;
    }
}
