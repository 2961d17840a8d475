#include "DudidirStore.h"

#include "AssetPolicy.h"
#include "BackgroundTask.h"
#include "Clock.h"
#include "FileError.h"
#include "FileFailure.h"
#include "MediaError.h"
#include "RecordVariant.h"
#include "Text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace {

// An imported take keeps the container it came in: an MPEG-4 file stays ".mp4", anything else is kept as a
// QuickTime movie.
QString importedExtension(const QString &source) {
    const bool mpeg4 = QFileInfo(source).suffix().toLower() == QLatin1String("mp4");
    return mpeg4 ? QStringLiteral(".mp4") : QStringLiteral(".mov");
}

} // namespace

QCoro::Task<> DudidirStore::importTake(Person person) {
    const Session asked = session();
    QCoro::Task<std::optional<QString>> choosing = m_filePanel.chooseMovie();
    const std::optional<QString> source = co_await choosing;
    if (asked.gone() || !source)
        co_return;

    // A file that is no playable movie is refused before anything is written: its capture could never be
    // finished, and every later start would try again.
    try {
        QCoro::Task<void> validating = AssetPolicy::validateFile(*source, true);
        co_await validating;
    } catch (const MediaError &error) {
        if (!asked.gone())
            handle(error.isCancelled() ? std::current_exception() : FileFailure::unplayable(*source));
        co_return;
    } catch (...) {
        if (!asked.gone())
            handle(QFileInfo::exists(*source)
                       ? FileFailure::unplayable(*source)
                       : FileFailure::importing(*source,
                                                std::make_exception_ptr(FileError(ENOENT, "open", *source))));
        co_return;
    }
    if (asked.gone())
        co_return;

    Take take;
    QString capture;
    try {
        std::tie(take, capture) = beginCapture(person, false, importedExtension(*source));
    } catch (...) {
        handle(std::current_exception());
        co_return;
    }
    const Session captured = session();
    // A capture begins only with an open vault.
    const Vault vault = *m_vault;

    std::exception_ptr failure;
    try {
        const QString from = *source;
        const QString id = take.id;
        QCoro::Task<void> copying = runInBackground([vault, from, id] { vault.importCapture(from, id); });
        co_await copying;
    } catch (...) {
        failure = std::current_exception();
    }
    if (captured.gone())
        co_return;
    // Finished for the owner whose vault holds the copy, or left to that owner's next recovery.
    if (!failure && (!captured.current() || !m_vault || m_vault->owner() != vault.owner()))
        failure = std::make_exception_ptr(DudidirError::changed());
    if (failure) {
        // The receipt stays, so that a copy already in place is finished by the next recovery.
        setIsRecording(false);
        handle(FileFailure::importing(*source, failure));
        co_return;
    }
    QCoro::Task<> finishing = finishCapture(take, capture, false);
    co_await finishing;
}

QCoro::Task<> DudidirStore::exportTake(Take take) {
    const RecordList<Take> chosen = takes();
    const bool listed = std::any_of(chosen.cbegin(), chosen.cend(),
                                    [&](const Take &candidate) { return candidate.id == take.id; });
    if (!m_vault || !listed) {
        handle(std::make_exception_ptr(DudidirError::scope()));
        co_return;
    }
    const Session asked = session();
    const std::optional<QString> owner = m_workspace ? std::optional(m_workspace->ownerId) : std::nullopt;
    const auto readable = [this, &take] {
        if (m_workspace)
            m_workspace->authorize(take.productionId, false, Clock::now());
    };
    // Nothing was overtaken by a sign-out, a reset or another owner.
    const auto unchanged = [this, &asked, &owner] {
        return asked.current() && m_workspace && owner && m_workspace->ownerId == *owner;
    };
    try {
        readable();
    } catch (...) {
        handle(std::current_exception());
        co_return;
    }

    QCoro::Task<std::optional<QString>> choosing = m_filePanel.chooseSaveLocation(take.fileName);
    const std::optional<QString> destination = co_await choosing;
    if (asked.gone() || !destination)
        co_return;
    try {
        readable();
        if (!m_vault || !asked.current())
            throw DudidirError::changed();
    } catch (...) {
        handle(std::current_exception());
        co_return;
    }

    const Vault vault = *m_vault;
    // Every recording plays from a ".mov" copy, whatever its container; it lives only as long as this export.
    const QString plain =
        vault.root() + QStringLiteral("/playback-") + Text::newUuid() + QStringLiteral(".mov");
    const QString progress = QStringLiteral("Saving a recording copy\u2026");
    const QString before = m_notice;
    std::exception_ptr failure;
    try {
        const QString id = take.id;
        QCoro::Task<void> decrypting = runInBackground([vault, id, plain] { vault.decryptMedia(id, plain); });
        co_await decrypting;
        if (!asked.gone()) {
            if (!unchanged())
                throw DudidirError::changed();
            setNotice(progress);
            const QString to = *destination;
            QCoro::Task<void> copying = runInBackground([plain, to] { Vault::exportCopy(plain, to); });
            co_await copying;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    QFile::remove(plain);
    if (asked.gone())
        co_return;
    if (failure) {
        // The line no longer says the copy is under way.
        if (m_notice == progress)
            setNotice(before);
        handle(FileFailure::saving(QStringLiteral("The recording"), *destination, failure));
        co_return;
    }
    if (unchanged())
        setNotice(QStringLiteral("Recording copy saved to ") + QFileInfo(*destination).fileName());
}

void DudidirStore::startImportTake() {
    if (const std::optional<Person> selected = person())
        importTake(*selected);
}

void DudidirStore::startExportTake(const QVariant &take) {
    const std::optional<Take> record = RecordVariant::record<Take>(take);
    if (!record) {
        handle(std::make_exception_ptr(DudidirError::scope()));
        return;
    }
    exportTake(*record);
}
