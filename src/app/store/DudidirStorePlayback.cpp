#include "DudidirStore.h"

#include "BackgroundTask.h"
#include "Clock.h"
#include "Posix.h"
#include "Text.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Plain copies that only live while something uses them: decrypted playback and document files and slate
// work ("playback-…"), downloads still to be sealed ("download-….part"), and the upload bodies that earlier
// versions wrote out before sending ("upload-media-…", "….upload").
bool isLeftover(const QString &name) {
    return name.startsWith(QLatin1String("playback-")) || name.startsWith(QLatin1String("upload-media-")) ||
           (name.endsWith(QLatin1String(".upload")) && name.size() > 7) ||
           (name.startsWith(QLatin1String("download-")) && name.endsWith(QLatin1String(".part")));
}

} // namespace

QCoro::Task<QString> DudidirStore::playback(Take take) {
    if (!m_vault || take.productionId != m_productionId)
        throw DudidirError::scope();
    if (m_workspace)
        m_workspace->authorize(take.productionId, false, Clock::now());
    const std::optional<QString> owner = m_workspace ? std::optional(m_workspace->ownerId) : std::nullopt;
    // Every recording plays from a ".mov" copy, whatever its container.
    QCoro::Task<QString> unsealing = unsealedCopy(take.id, QStringLiteral(".mov"), [this, owner] {
        return m_workspace && m_workspace->ownerId == owner;
    });
    co_return co_await unsealing;
}

QCoro::Task<QString> DudidirStore::document(SavedDocument saved, Person person) {
    if (!m_vault)
        throw DudidirError::scope();
    const RecordList<Person> present = people();
    const bool listed = std::any_of(present.cbegin(), present.cend(), [&](const Person &candidate) {
        return candidate.id == person.id && candidate.documents && candidate.documents->contains(saved);
    });
    if (!listed)
        throw DudidirError::scope();
    if (m_workspace)
        m_workspace->authorize(m_productionId, false, Clock::now());
    QCoro::Task<QString> unsealing =
        unsealedCopy(saved.id, QStringLiteral(".pdf"), [this] { return m_workspace.has_value(); });
    co_return co_await unsealing;
}

QCoro::Task<QString> DudidirStore::unsealedCopy(QString id, QString extension,
                                                std::function<bool()> stillOpen) {
    const Session asked = session();
    const Vault vault = *m_vault;
    const QString output = vault.root() + QStringLiteral("/playback-") + Text::newUuid() + extension;
    // The vault removes a partial copy itself when unsealing fails.
    QCoro::Task<void> unsealing = runInBackground([vault, id, output] { vault.decryptMedia(id, output); });
    co_await unsealing;

    // A copy made for an earlier sign-in must not reach the next one: handed to nobody, it goes now (or
    // with the next sweep).
    if (!asked.current() || !stillOpen()) {
        QFile::remove(output);
        throw DudidirError::changed();
    }
    m_playbackFiles.append(output);
    co_return output;
}

void DudidirStore::sweepLeftovers(const QString &folder) {
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        if (!isLeftover(name))
            continue;
        // A folder (slate work) goes with its content; a link goes without what it points to. Failures are
        // left for the next sweep.
        std::error_code ignored;
        std::filesystem::remove_all(Posix::path(folder + QLatin1Char('/') + name).toStdString(), ignored);
    }
}

void DudidirStore::cleanPlaybackFiles() {
    if (m_vault)
        sweepLeftovers(m_vault->root());
}
