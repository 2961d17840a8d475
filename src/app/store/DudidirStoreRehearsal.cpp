#include "DudidirStore.h"

#include "Secrets.h"

void DudidirStore::openRehearsal() {
    if (m_busy || m_isRecording || m_syncing)
        return;
    // Replies still on their way for an earlier account are dropped from here on.
    m_api->reset();
    try {
        Vault vault = m_openVault(Workspace::rehearsalOwner);
        std::optional<Workspace> saved = vault.load();
        // The page opens on the first production and its first day; a stored rehearsal without them starts
        // afresh instead of opening on nothing.
        Workspace workspace = saved && !saved->productions.isEmpty() && !saved->days.isEmpty()
                                  ? std::move(*saved)
                                  : Workspace::rehearsalDay();
        vault.save(workspace);
        Secrets::write(workspace.ownerId.toUtf8(), activeOwnerItem);

        const QString production = workspace.productions.first().id;
        const QString date = workspace.days.first().date;
        m_vault = std::move(vault);
        setWorkspace(std::move(workspace));
        setProductionId(production);
        setDate(date);
        setScreen(Screen::today);
        setNotice(QStringLiteral("Local rehearsal · fictional data · nothing is sent to ORV"));
    } catch (...) {
        handle(std::current_exception());
        return;
    }
    // A take cut off during an earlier rehearsal is finished in this vault.
    later([this] { return recoverCaptures(); });
}
