#include "DudidirStore.h"

#include "Clock.h"
#include "Text.h"

#include <QPointer>

namespace {

// Removes media one by one; one that cannot be removed does not keep the others, nor change the outcome.
void removeMedia(const Vault &vault, const QStringList &ids) {
    for (const QString &id : ids) {
        try {
            vault.removeMedia(id);
        } catch (...) {
        }
    }
}

} // namespace

QCoro::Task<> DudidirStore::prepareDay() {
    if (m_busy || m_syncing || m_isRecording)
        co_return;
    if ((m_workspace && m_workspace->rehearsal) || !m_vault)
        co_return;
    const QString production = m_productionId;
    const QString date = m_date;
    const Session asked = session();
    setBusy(true);
    if (m_workspace) {
        try {
            m_workspace->authorize(production, false, Clock::now());
        } catch (...) {
            handle(std::current_exception());
            setBusy(false);
            co_return;
        }
    }
    setNotice(QStringLiteral("Saving roster, scripts, and recordings…"));

    // The vault of this run, also once the store has moved on to another owner or none.
    const Vault vault = *m_vault;
    const QPointer<DudidirStore> self(this);
    std::optional<PreparedSession> prepared;
    std::exception_ptr failure;
    try {
        QCoro::Task<PreparedSession> preparing =
            m_api->prepare(production, date, vault, takes(), [self](const QString &line) {
                if (self)
                    self->setNotice(line);
            });
        prepared = co_await preparing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (asked.gone()) {
        if (prepared)
            removeMedia(vault, prepared->newMediaIds);
        co_return;
    }
    if (failure) {
        // The preparation has already removed what its failed run stored.
        handle(failure);
        setBusy(false);
        co_return;
    }

    try {
        asked.check();
        const QStringList replaced = change([&](Workspace &workspace) {
            QStringList unreferenced = workspace.mergePreparedDay(prepared->day);
            for (const Take &take : std::as_const(prepared->takes)) {
                if (!workspace.holdsTake(take.id))
                    workspace.takes.append(take);
            }
            return unreferenced;
        });
        // Only now that the saved workspace no longer refers to them.
        removeMedia(*m_vault, replaced);
        setNotice(QStringLiteral("Ready offline · %1 talent, PDF sides, and %2 saved. "
                                 "Existing local work is preserved.")
                      .arg(prepared->day.people.size())
                      .arg(Text::counted(prepared->takes.size(), QStringLiteral("downloaded recording"),
                                         QStringLiteral("downloaded recordings"))));
    } catch (...) {
        // Nothing refers to what this run downloaded: it goes, so no plain or sealed file stays orphaned.
        removeMedia(vault, prepared->newMediaIds);
        handle(std::current_exception());
    }
    setBusy(false);
}
