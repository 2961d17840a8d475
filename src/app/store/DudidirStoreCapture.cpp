#include "DudidirStore.h"

#include "AssetPolicy.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "FileError.h"
#include "MediaProbe.h"
#include "Posix.h"
#include "RecordingSlates.h"
#include "Text.h"
#include "Thumbnail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace {

const QString busyText = QStringLiteral("A recording is already in progress.");
// A take needs room for its recording, its slates and its sealed copy side by side.
constexpr qint64 recordingFloor = 1'073'741'824;
const QString logoResource = QStringLiteral(":/brand/DudidirMark.png");

// The mark printed on slates of productions without a logo of their own.
QByteArray slateLogo() {
    QFile file(logoResource);
    if (!file.exists())
        throw DudidirError::invalid(
            QStringLiteral("The Voridez logo is missing. The original recording is kept for recovery."));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(EIO, "read", logoResource);
    return file.readAll();
}

QString savedTakeText(int number) {
    return QStringLiteral("Take %1 saved and encrypted on this device").arg(number);
}

// What is left of a take that the saved workspace holds: its receipt and its plain recording. A file that
// will not go stays for the next start, which removes it; the take is saved either way.
void removeFinished(const Vault &vault, const QString &id, const QString &recording) {
    try {
        vault.removeCaptureReceipt(id);
    } catch (...) {
    }
    ::unlink(Posix::path(recording).constData());
}

} // namespace

std::pair<Take, QString> DudidirStore::beginCapture(const Person &person, bool addSlates) {
    return beginCapture(person, addSlates, QStringLiteral(".mov"));
}

std::pair<Take, QString> DudidirStore::beginCapture(const Person &person, bool addSlates,
                                                    const QString &extension) {
    if (m_isRecording || m_busy || m_syncing || (m_workspace && m_workspace->publicDisplay) || !m_vault)
        throw DudidirError::invalid(busyText);
    if (m_workspace)
        m_workspace->authorize(m_productionId, true, Clock::now());

    const RecordList<Person> present = people();
    const auto found = std::find_if(present.cbegin(), present.cend(), [&](const Person &candidate) {
        return candidate.id == person.id && !candidate.rosterAbsent.value_or(false);
    });
    if (found == present.cend())
        throw DudidirError::scope();

    const std::optional<qint64> space = m_freeSpace(m_vault->root());
    if (!space || *space <= recordingFloor)
        throw DudidirError::invalid(QStringLiteral("Free up at least 1 GB before recording a take."));

    const QString id = Text::newUuid();
    // Largest plus one: a deleted or never-uploaded take leaves its number unused rather than repeated.
    int number = 0;
    for (const Take &take : takes()) {
        if (take.auditionId == person.id)
            number = std::max(number, take.number);
    }
    // The talent as the day's roster has them now.
    const Person &talent = *found;
    Take take(id, m_productionId, talent.id, talent.name(), talent.role, number + 1, 0,
              QStringLiteral("dudidir-") + id + extension, id);
    if (addSlates && m_includeRecordingSlates) {
        if (const std::optional<Production> current = production())
            take.slate = RecordingSlate(current->name, current->organization, talent.location, m_date,
                                        current->organizationLogo);
    }

    const QString url = m_vault->captureURL(id);
    m_vault->saveCaptureReceipt(take);
    setIsRecording(true);
    return {take, url};
}

QCoro::Task<> DudidirStore::finishCapture(Take take, QString url, bool recovered) {
    if (!m_vault || !m_workspace) {
        // The recording and its receipt wait for the next recovery.
        if (!m_recovering)
            setIsRecording(false);
        co_return;
    }
    const Session alive = session();
    const QString owner = m_workspace->ownerId;
    // The vault whose folder holds the recording, whoever is signed in by the time the work is done.
    const Vault vault = *m_vault;
    // The store went away while the work was off the main thread: nothing of it may be touched any more.
    const auto stayed = [&alive] {
        if (alive.gone())
            throw DudidirError::changed();
    };
    QString slateMovie;
    std::exception_ptr failure;
    // A take the saved workspace holds already was finished before an interruption: sealing it again could
    // only put its playable medium at risk, so only its leftovers go.
    if (m_workspace->holdsTake(take.id)) {
        removeFinished(vault, take.id, url);
        setNotice(savedTakeText(take.number));
        if (!m_recovering)
            setIsRecording(false);
        co_return;
    }
    try {
        QCoro::Task<void> validating = AssetPolicy::validateFile(url, true);
        co_await validating;
        stayed();

        QString media = url;
        if (take.slate) {
            setNotice(QStringLiteral("Adding opening and closing slates…"));
            slateMovie =
                vault.root() + QStringLiteral("/playback-slate-") + Text::newUuid() + QStringLiteral(".mp4");
            const QByteArray logo = slateLogo();
            QCoro::Task<void> composing = RecordingSlates::render(url, take, slateMovie, logo);
            co_await composing;
            stayed();
            media = slateMovie;
            take.fileName = QStringLiteral("dudidir-") + take.id + QStringLiteral(".mp4");
        }

        QCoro::Task<double> measuring =
            runInBackground([media] { return MediaProbe::inspect(media).duration; });
        const double seconds = co_await measuring;
        stayed();
        if (!std::isfinite(seconds) || seconds <= 0)
            throw DudidirError::invalid(
                QStringLiteral("This capture is incomplete. It remains on this device for recovery."));
        take.duration = seconds;
        take.recovered = recovered;

        const QString id = take.id;
        QCoro::Task<void> sealing = runInBackground([vault, media, id] { vault.encryptMedia(media, id); });
        co_await sealing;
        stayed();

        // From the recording itself, so that the still shows the talent rather than the opening card.
        try {
            QCoro::Task<void> still = saveVideoThumbnail(url, take.id, vault);
            co_await still;
        } catch (...) {
            // A take without a still is still a take.
        }
        stayed();

        if (!m_workspace || m_workspace->ownerId != owner)
            throw DudidirError::changed();
        change([&](Workspace &workspace) {
            if (workspace.holdsTake(take.id))
                return;
            Operation operation(owner, take.productionId, take.auditionId, QStringLiteral("take"), take.id);
            if (recovered) {
                operation.state = Delivery::attention;
                operation.message = QStringLiteral("Recovered after interruption · review before uploading");
            }
            workspace.enqueue(operation);
            workspace.takes.append(take);
        });
        removeFinished(vault, take.id, url);
        setSelectedTakeId(take.id);
        setNotice(savedTakeText(take.number));
    } catch (...) {
        failure = std::current_exception();
    }

    // The composed movie only served this finishing; one that will not go is left for the next sweep.
    if (!slateMovie.isEmpty())
        QFile::remove(slateMovie);
    if (alive.gone())
        co_return;
    if (failure)
        handle(failure);
    if (!m_recovering)
        setIsRecording(false);
}

QCoro::Task<> DudidirStore::recoverCaptures() {
    if (m_isRecording)
        co_return;
    if (!m_vault || !m_workspace)
        co_return;
    // Held for the whole run, so that nothing that waits for a recording starts in between.
    m_recovering = true;
    setIsRecording(true);
    const Session alive = session();
    const Vault vault = *m_vault;

    RecordList<Take> left;
    try {
        // A damaged receipt is skipped there and stays in place; the others are finished.
        left = vault.captureReceipts();
    } catch (...) {
        handle(std::current_exception());
    }
    QSet<QString> receipts;
    for (const Take &take : std::as_const(left)) {
        receipts.insert(take.id);
        QString url;
        try {
            url = vault.captureURL(take.id);
        } catch (...) {
            handle(std::current_exception());
            break;
        }
        // A receipt whose recording is gone has nothing left to finish: nothing records while this runs.
        if (!QFileInfo::exists(url)) {
            try {
                vault.removeCaptureReceipt(take.id);
            } catch (...) {
            }
            continue;
        }
        QCoro::Task<> finishing = finishCapture(take, url, true);
        co_await finishing;
        if (alive.gone())
            co_return;
    }
    removeSealedCaptures(vault, receipts);
    m_recovering = false;
    setIsRecording(false);
}

void DudidirStore::removeSealedCaptures(const Vault &vault, const QSet<QString> &receipts) {
    if (!m_workspace)
        return;
    const QString folder = vault.capturesFolder();
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    if (names.isEmpty())
        return;
    QSet<QString> held;
    held.reserve(m_workspace->takes.size());
    for (const Take &take : m_workspace->takes)
        held.insert(take.id);
    for (const QString &name : names) {
        const QString id = name.section(QLatin1Char('.'), 0, 0);
        // A plain recording whose take is sealed and saved has outlived its purpose; one with a receipt that
        // could not be finished just now is kept for the next pass.
        if (held.contains(id) && !receipts.contains(id))
            ::unlink(Posix::path(folder + QLatin1Char('/') + name).constData());
    }
}
