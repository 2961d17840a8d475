/*
 * Turns a sign-in reply into an open workspace, and takes that workspace down again at sign-out.
 * Opening hands the tokens to the API, waits for the admission, merges it over what the owner's
 * vault holds, saves the result and only then shows it. Signing out clears the same shared state:
 * the API, the stored items, the workspace and the vault.
 */
#include "DudidirStore.h"

#include "Clock.h"
#include "DudidirEnvironment.h"
#include "Secrets.h"

#include <QFile>

QCoro::Task<> DudidirStore::openSignedInWorkspace(QJsonObject reply) {
    m_api->acceptTokens(reply);
    setSignInStatus(QStringLiteral("Loading your casting workspace…"));
    // Taken before the first wait, so that a session that ends meanwhile is noticed on resuming
    // and nothing more is opened for it.
    const Session alive = session();
    const DudidirAPI::Admission admission = co_await m_api->admit();
    if (alive.gone())
        co_return;

    const Vault vault = m_openVault(admission.ownerId);
    bool fromPrevious = false;
    std::optional<Workspace> saved = vault.load(&fromPrevious);
    // Read now because the saved workspace is moved from below; 0 when none was saved.
    const double previousSavedAt = saved ? saved->lastOpenedAt : 0;
    const double now = Clock::now();
    Workspace workspace = saved ? std::move(*saved) : Workspace(admission.ownerId, false, now);
    // The admission's profile replaces the saved one whole, so the photo is set aside and put back
    // if the new profile brings none or an empty one.
    const std::optional<QByteArray> savedPhoto = workspace.profile.photoData;
    workspace.profile = admission.profile;
    if (!workspace.profile.photoData || workspace.profile.photoData->isEmpty())
        workspace.profile.photoData = savedPhoto;
    workspace.productions = admission.productions;
    workspace.accessRevoked = false;
    workspace.verifiedAt = now;
    // Saved while still a local value: if this throws, the store's vault and workspace stay as
    // they were.
    stampAndSave(workspace, vault, now);
    Secrets::write(admission.ownerId.toUtf8(), activeOwnerItem);

    m_vault = vault;
    setWorkspace(std::move(workspace));
    setProductionId(admission.productions.isEmpty() ? QString() : admission.productions.first().id);
    setDate(Workspace::dateKey(now));
    setChallenge(std::nullopt);
    // A saved public display overrides the first production and today's date set just above.
    if (const std::optional<PublicDisplay> &display = m_workspace->publicDisplay) {
        setProductionId(display->productionId);
        setDate(display->date);
    }
    setScreen(Screen::today);
    setNotice(QStringLiteral("Signed in to ") + DudidirEnvironment::label +
              QStringLiteral(". Prepare a session before going offsite."));
    if (fromPrevious)
        setError(openedPreviousText(previousSavedAt));

    co_await loadDates();
    if (alive.gone())
        co_return;
    co_await recoverCaptures();
}

void DudidirStore::signOut() {
    // Refused before anything is touched, so work under way keeps its vault and tokens.
    if (m_isRecording || m_busy || m_syncing) {
        setError(QStringLiteral("Finish the current recording or sync before signing out."));
        return;
    }
    closeReaderWindow();
    m_api->reset();
    Secrets::remove(activeOwnerItem);
    Secrets::remove(refreshItem);
    setWorkspace(std::nullopt);
    m_vault.reset();
    setChallenge(std::nullopt);
    for (const QString &file : std::as_const(m_playbackFiles))
        QFile::remove(file);
    m_playbackFiles.clear();
    setSelectedPersonId(std::nullopt);
    setSelectedTakeId(std::nullopt);
    setComparison({});
    setQuery(QString());
    setNotice(QString());
}
