#include "DudidirStore.h"

#include "AlertText.h"
#include "Clock.h"
#include "Secrets.h"
#include "UnconfirmedSave.h"

#include <QDateTime>
#include <QLocale>

#include <QStringDecoder>

namespace {

constexpr double offlineWindow = 259200;
constexpr double clockTolerance = 120;

// Whether a saved workspace may open without the network: never once revoked; a rehearsal always; otherwise
// only within 72 hours of its last verification and when the clock has not gone back behind its last opening.
bool mayReopen(const Workspace &workspace, double now) {
    if (workspace.accessRevoked.value_or(false))
        return false;
    if (workspace.rehearsal)
        return true;
    return now - workspace.verifiedAt <= offlineWindow && workspace.lastOpenedAt - clockTolerance <= now;
}

} // namespace

void DudidirStore::restore() {
    reopen(readSaved(m_openVault));
}

SavedWorkspace DudidirStore::readSaved(const std::function<Vault(const QString &owner)> &openVault) {
    SavedWorkspace found;
    try {
        const std::optional<QByteArray> stored = Secrets::read(activeOwnerItem);
        if (!stored)
            return found;
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString owner = utf8.decode(*stored);
        if (utf8.hasError())
            return found;

        Vault vault = openVault ? openVault(owner) : Vault(owner);
        // Plain files and temporaries that a crash left in the folder go before anything else, whether or not
        // the workspace may open. The vault is this process's alone by now, so nothing is being written.
        sweepLeftovers(vault.root());
        vault.removeCrashLeftovers();
        std::optional<Workspace> saved = vault.load(&found.fromPrevious);
        if (!saved)
            return found;
        const double now = Clock::now();
        if (!mayReopen(*saved, now))
            throw DudidirError::expired();
        found.previousSavedAt = saved->lastOpenedAt;
        try {
            stampAndSave(*saved, vault, now);
        } catch (...) {
            // A disk that is full or read-only still shows the work it holds; the stamp is saved later.
            found.saveError = std::current_exception();
        }
        found.vault.emplace(std::move(vault));
        found.workspace = std::move(saved);
        found.openedAt = now;
    } catch (...) {
        found.error = std::current_exception();
    }
    return found;
}

std::future<SavedWorkspace> DudidirStore::readSavedAside() {
    return std::async(std::launch::async, [] { return readSaved(); });
}

void DudidirStore::reopen(SavedWorkspace found) {
    if (found.error) {
        handle(found.error);
        return;
    }
    if (!found.workspace)
        return;
    m_vault = std::move(found.vault);
    const QString ownerId = found.workspace->ownerId;
    const bool rehearsal = found.workspace->rehearsal;
    setWorkspace(std::move(found.workspace));

    QString production = m_workspace->productions.isEmpty() ? QString() : m_workspace->productions.first().id;
    QString date = Workspace::dateKey(found.openedAt);
    for (const SessionDay &day : m_workspace->days) {
        if (day.productionId == production) {
            date = day.date;
            break;
        }
    }
    if (const std::optional<PublicDisplay> &display = m_workspace->publicDisplay) {
        production = display->productionId;
        date = display->date;
    }
    setProductionId(production);
    setDate(date);
    m_api->setOwnerId(ownerId);
    setNotice(rehearsal ? QStringLiteral("Local rehearsal · fictional data · nothing is sent to ORV")
                        : QStringLiteral("Opened the saved workspace. Connect when you are ready to sync."));
    QStringList alerts;
    if (found.fromPrevious)
        alerts.append(openedPreviousText(found.previousSavedAt));
    if (found.saveError) {
        std::exception_ptr saveError = found.saveError;
        try {
            std::rethrow_exception(saveError);
        } catch (const UnconfirmedSave &) {
            // In place, though not confirmed: the alert's own words say so.
        } catch (...) {
            m_behindDisk = true;
        }
        alerts.append(alertText(saveError) +
                      (m_behindDisk
                           ? QStringLiteral(" Your saved work is open, and it is saved again as soon as the "
                                            "disk can take it.")
                           : QString()));
    }
    if (!alerts.isEmpty())
        setError(alerts.join(QLatin1Char(' ')));
    later([this] { return recoverAndRefresh(); });
}

QString DudidirStore::openedPreviousText(double savedAt) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(savedAt)).toLocalTime();
    return QStringLiteral(
               "The saved work could not be read, so the copy saved before it was opened. Changes made "
               "on this computer after %1 may be missing: check them and make them again.")
        .arg(QLocale().toString(time, QLocale::ShortFormat));
}

QCoro::Task<> DudidirStore::recoverAndRefresh() {
    const Session alive = session();
    co_await recoverCaptures();
    if (alive.gone())
        co_return;
    co_await refreshPortrait();
}

void DudidirStore::revokeAccess() {
    if (m_workspace && m_vault) {
        try {
            change([](Workspace &workspace) { workspace.accessRevoked = true; });
        } catch (...) {
            // The lock holds all the same: the sign-in is forgotten and the workspace closed below.
        }
    }
    m_api->reset();
    Secrets::remove(refreshItem);
    Secrets::remove(activeOwnerItem);
    cleanPlaybackFiles();
    setWorkspace(std::nullopt);
    setSelectedPersonId(std::nullopt);
    setSelectedTakeId(std::nullopt);
    setComparison({});
    setChallenge(std::nullopt);
    if (m_camera) {
        if (m_isRecording)
            m_camera->stop();
        else
            m_camera->shutdown();
    }
}

bool DudidirStore::revokes(std::exception_ptr error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const DudidirError &failure) {
        return failure.kind() == DudidirError::Kind::refused &&
               (failure.status() == 401 || failure.status() == 403);
    } catch (...) {
    }
    return false;
}

void DudidirStore::handle(std::exception_ptr error) {
    if (revokes(error))
        revokeAccess();
    setError(alertText(error));
}
