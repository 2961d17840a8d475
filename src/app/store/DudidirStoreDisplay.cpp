/*
 * Puts the store into a public display and takes it out again. The display is kept in the
 * workspace as mode, production and date, and reopen reads it back, so a restarted store returns
 * to that production and date. Starting runs its checks first and records the display last, so a
 * refused start records nothing. Leaving needs a completed device authentication before the record
 * is cleared and the roster is shown.
 */
#include "DudidirStore.h"

#include "Clock.h"

namespace {

const QStringList publicModes{QStringLiteral("kiosk"), QStringLiteral("lobby")};

} // namespace

void DudidirStore::startPublicDisplay(const QString &mode) {
    try {
        if (m_busy || m_syncing || m_isRecording)
            throw DudidirError::invalid(
                QStringLiteral("Finish the current save before starting a public display."));
        const std::optional<SessionDay> current = day();
        if (!publicModes.contains(mode) || !current || !current->preparedAt)
            throw DudidirError::invalid(
                QStringLiteral("Prepare this session before starting a public display."));
        // The kiosk queues check-ins and so needs the edit right; the lobby board only shows the room.
        if (m_workspace)
            m_workspace->authorize(m_productionId, mode == QLatin1String("kiosk"), Clock::now());
        // Nothing is asked now: the display is only locked when it can be unlocked again.
        if (!m_ownerAuthentication->isAvailable())
            throw DudidirError::invalid(QStringLiteral(
                "Set up device authentication on this computer before locking a public display."));
        const PublicDisplay display(mode, m_productionId, m_date);
        change([&](Workspace &workspace) { workspace.publicDisplay = display; });
    } catch (...) {
        handle(std::current_exception());
    }
}

QCoro::Task<> DudidirStore::leavePublicDisplay() {
    const Session alive = session();
    const bool completed = co_await m_ownerAuthentication->authenticate(
        QStringLiteral("Return to the private Voridez workspace"));
    // The prompt can outlast the session that raised it, and its answer must not unlock whatever
    // is open by then.
    if (alive.gone())
        co_return;
    const QString stillLocked =
        QStringLiteral("Device authentication was not completed. The public display is still locked.");
    if (!completed || !m_workspace || !m_vault) {
        setError(stillLocked);
        co_return;
    }
    try {
        change([](Workspace &workspace) { workspace.publicDisplay.reset(); });
    } catch (...) {
        setError(stillLocked);
        co_return;
    }
    // Reached only after the display record is cleared, so the roster does not open over a lock
    // that is still stored.
    setError(std::nullopt);
    setScreen(Screen::roster);
}

void DudidirStore::startLeavePublicDisplay() {
    leavePublicDisplay();
}
