/*
 * Builds an offline copy of one day's auditions: the roster, then each remaining entry's details,
 * portrait, PDF sides and recordings, returned as one PreparedSession. prepare takes the entries
 * one after another and hands each file to download, which fetches it to a plain temporary file,
 * checks it, seals it in the vault and returns its extension. Both note m_epoch at the start and
 * compare it after waits on files, to notice a session that changed meanwhile. Ids of new media
 * are collected before each download starts, so a failed run can remove what it stored.
 */
#include "DudidirAPI.h"

#include "AssetPolicy.h"
#include "BackgroundTask.h"
#include "BoundedDownload.h"
#include "Clock.h"
#include "DiskSpace.h"
#include "DudidirError.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "Instant.h"
#include "NetworkError.h"
#include "Posix.h"
#include "PreparedSession.h"
#include "Text.h"
#include "Thumbnail.h"
#include "Vault.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Largest file accepted, in bytes: 2 GiB for a recording here, 50 MiB for a PDF below. download
// also derives the free space it asks for from these.
constexpr qint64 videoLimit = 2'147'483'648;
constexpr qint64 pdfLimit = 52'428'800;
// Room kept free beyond the downloaded copy and its sealed copy.
constexpr qint64 spaceReserve = 536'870'912;
// Counted in graphemes and applied to each text by itself, so the joined sides of one person can
// be longer than this.
constexpr qsizetype sidesLimit = 60'000;
constexpr qsizetype bioLimit = 5'000;
// Enough of a file's beginning to tell a PDF from a movie.
constexpr qsizetype headerBytes = 32;

const QString sidesSeparator = QStringLiteral("\n\n") + QString(8, QChar(0x2014)) + QStringLiteral("\n\n");

QString field(const QJsonObject &object, const char *key) {
    return DudidirAPI::text(object.value(QLatin1String(key)));
}

// Four, two and two ASCII digits, and nothing else: no trailing line break, no digits of other scripts.
bool isDateKey(const QString &date) {
    // Static, so the pattern is compiled once. Only the shape is checked: 2024-13-45 passes too,
    // but nothing that could alter the request path the date is put into.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}")));
    return pattern.match(date).hasMatch();
}

// Entries the service keeps on the sheet although nobody is coming.
bool isCalledOff(const QString &status) {
    return status == QLatin1String("CANCELLED") || status == QLatin1String("WITHDRAWN") ||
           status == QLatin1String("RESCHEDULED");
}

// The roster's entries, or nothing when the reply is not an object holding a list of objects.
std::optional<QList<QJsonObject>> rosterEntries(const QJsonValue &reply) {
    const QJsonValue auditions = DudidirAPI::object(reply).value(QLatin1String("auditions"));
    // An empty list is a valid roster and leads to a session without people; a missing or mistyped
    // one is not.
    if (!reply.isObject() || !auditions.isArray())
        return std::nullopt;
    QList<QJsonObject> entries = DudidirAPI::items(auditions);
    // A shorter result means some elements were not usable objects. The whole roster is then
    // refused, because a person silently left out would go unnoticed.
    if (entries.size() != auditions.toArray().size())
        return std::nullopt;
    return entries;
}

// Fills in what the roster knows: the names come from the nested "talent" object, the rest from
// the entry itself. prepare adds the biography, photo, sides and documents from the audition's
// details.
Person rosterPerson(const QJsonObject &entry, const QString &id) {
    const QJsonObject talent = DudidirAPI::object(entry.value(QLatin1String("talent")));
    Person person(id, field(talent, "firstName"), field(talent, "lastName"), field(entry, "role"));
    person.location = field(entry, "location");
    person.scheduledTime = field(entry, "scheduledTime");
    person.checkinTime = field(entry, "checkinTime");
    person.checkoutTime = field(entry, "checkoutTime");
    person.status = field(entry, "status");
    person.checkinToken = field(entry, "checkinToken");
    return person;
}

// The audition object, whether the service sent it as it is or under "data".
QJsonObject auditionDetail(const QJsonValue &reply) {
    const QJsonObject whole = DudidirAPI::object(reply);
    const QJsonObject data = DudidirAPI::object(whole.value(QLatin1String("data")));
    // An empty or absent "data" falls back to the whole reply, so both forms give the caller the
    // same object to read.
    return data.isEmpty() ? whole : data;
}

// Gives a number of at least 1 whatever was sent: 3 stays 3, while 0, 2.5, a text or a missing
// value becomes 1.
int takeNumber(const QJsonValue &value) {
    if (!value.isDouble())
        return 1;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < 1)
        return 1;
    // Limited before the cast, since converting a double outside the range of int is undefined;
    // 3000000000 becomes 2147483647.
    return number > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(number);
}

// Prefers the capture time, then the submission time, then the present moment. A time that cannot
// be parsed counts as missing and passes on to the next choice.
double submissionTime(const QJsonObject &submission) {
    if (const std::optional<double> captured = parseInstant(field(submission, "capturedAt")))
        return *captured;
    if (const std::optional<double> submitted = parseInstant(field(submission, "submittedAt")))
        return *submitted;
    return Clock::now();
}

// Describes a recording that download has just sealed. The media id serves as the take's id, its
// encrypted name and the stem of its file name, so it must be the same id the file was sealed
// under.
Take downloadedTake(const QString &mediaId, const QString &extension, const QString &production,
                    const Person &person, const QJsonObject &submission, const QJsonObject &video,
                    const QString &reference) {
    Take take;
    take.id = mediaId;
    take.encryptedName = mediaId;
    take.productionId = production;
    take.auditionId = person.id;
    take.talentName = person.name();
    take.role = person.role;
    take.number = takeNumber(submission.value(QLatin1String("takeNumber")));
    // The video's own duration goes before that of the submission, which may hold several videos;
    // with neither a number, the duration is 0.
    const QJsonValue videoDuration = video.value(QLatin1String("duration"));
    const QJsonValue submissionDuration = submission.value(QLatin1String("duration"));
    take.duration = videoDuration.isDouble()        ? videoDuration.toDouble()
                    : submissionDuration.isDouble() ? submissionDuration.toDouble()
                                                    : 0;
    take.capturedAt = submissionTime(submission);
    take.fileName = mediaId + QLatin1Char('.') + extension;
    // heldTake compares this in a later run to recognise the recording, so its form must stay the
    // same between runs.
    take.downloadReference = reference;
    take.serverId = field(submission, "id");
    return take;
}

// Looks for a recording saved by an earlier run; production, audition and reference must all
// agree. The pointer leads into the given list and holds only while that list is unchanged, so the
// caller copies the take at once.
const Take *heldTake(const RecordList<Take> &takes, const QString &production, const QString &audition,
                     const QString &reference) {
    for (const Take &take : takes) {
        if (take.productionId == production && take.auditionId == audition &&
            take.downloadReference == reference)
            return &take;
    }
    return nullptr;
}

qint64 fileSize(const QString &path) {
    struct stat status {};
    if (::stat(Posix::path(path).constData(), &status) != 0)
        throw FileError(errno, "read the size of", path);
    return status.st_size;
}

QByteArray fileHeader(const QString &path) {
    FileDescriptor file(Posix::open(path, O_RDONLY));
    if (!file.isOpen())
        throw FileError(errno, "open", path);
    QByteArray header(headerBytes, Qt::Uninitialized);
    const qsizetype got = Posix::readFull(file.get(), header.data(), headerBytes);
    if (got < 0)
        throw FileError(errno, "read", path);
    // The buffer starts uninitialized, so a file shorter than 32 bytes must be cut to what was
    // really read, or the type check would see stray bytes.
    header.truncate(got);
    return header;
}

// Called after a wait, before the client is used again. The pointer is null if the client was
// destroyed meanwhile, so it is tested before the epoch is read through it.
void ensureSession(const QPointer<DudidirAPI> &client, int epoch) {
    if (!client || client->epoch() != epoch)
        throw DudidirError::changed();
}

} // namespace

// g++ 12 destroys some temporaries of a co_await expression twice, so every awaited task below is started in
// a statement of its own, from named locals that outlive the wait.
QCoro::Task<PreparedSession> DudidirAPI::prepare(QString production, QString date, Vault vault,
                                                 RecordList<Take> existingTakes, Progress progress) {
    if (!isDateKey(date))
        throw DudidirError::invalid(QStringLiteral("Choose a valid session date."));

    // Declared outside the try block so that the handler can reach it. It holds ids made by this
    // run and never those of takes already held, so cleaning up cannot delete earlier recordings.
    QStringList mediaIds;
    try {
        QPointer<DudidirAPI> self(this);
        const int epoch = m_epoch;
        const QString get = QStringLiteral("GET");
        const QString rosterPath = QStringLiteral("/session-sheets/by-date/") + date;
        QCoro::Task<QJsonValue> reading = request(rosterPath, production, get);
        const QJsonValue roster = co_await reading;
        const std::optional<QList<QJsonObject>> entries = rosterEntries(roster);
        if (!entries)
            throw DudidirError::invalid(QStringLiteral("The session roster could not be read."));

        RecordList<Person> people;
        RecordList<Take> takes;
        for (const QJsonObject &entry : *entries) {
            // Skipped before the id is checked, so a called-off entry without an id does not stop
            // the run.
            if (isCalledOff(field(entry, "status")))
                continue;
            const QString id = field(entry, "id");
            // The id forms the path of the details request and ties takes to their person, so one
            // entry without it fails the whole session.
            if (id.isEmpty())
                throw DudidirError::invalid(QStringLiteral("The session has an invalid audition."));
            Person person = rosterPerson(entry, id);

            const QString detailPath = QStringLiteral("/auditions/") + id;
            QCoro::Task<QJsonValue> readingDetail = self->request(detailPath, production, get);
            const QJsonObject detail = auditionDetail(co_await readingDetail);
            person.dudidirId = field(detail, "dudidirId");
            // The id may stand directly in the details or inside a nested "dudidir" object; the
            // direct one wins.
            if (person.dudidirId.isEmpty())
                person.dudidirId = field(object(detail.value(QLatin1String("dudidir"))), "id");
            const QJsonObject talent = object(detail.value(QLatin1String("talent")));
            person.bio = Text::leftGraphemes(field(talent, "bio"), bioLimit);
            QString portrait = field(talent, "headshot");
            // The details' portrait is preferred, and the roster's is used when they name none.
            if (portrait.isEmpty())
                portrait = field(object(entry.value(QLatin1String("talent"))), "headshot");
            QCoro::Task<std::optional<QByteArray>> fetchingPortrait = self->photo(portrait, production);
            person.photoData = co_await fetchingPortrait;
            ensureSession(self, epoch);

            // Starts with the audition's own text, which may be empty; the scenes of the
            // requirements follow in the service's order.
            QStringList sides{Text::leftGraphemes(field(detail, "sides"), sidesLimit)};
            QList<SavedDocument> documents;
            for (const QJsonObject &requirement :
                 items(detail.value(QLatin1String("selfTapeRequirements")))) {
                // Only an explicit false skips a requirement. One without "isActive", or with null
                // there, counts as active.
                if (requirement.value(QLatin1String("isActive")) == QJsonValue(false))
                    continue;
                const QString title = field(requirement, "title");
                const QString scene = Text::leftGraphemes(field(requirement, "sceneDetails"), sidesLimit);
                if (!scene.isEmpty())
                    sides.append(title + QStringLiteral("\n\n") + scene);
                const QString address = field(requirement, "sidesUrl");
                // A requirement without a file has still added its scene text above.
                if (address.isEmpty())
                    continue;
                const QString mediaId = Text::newUuid();
                // Noted before the download starts, so a failure after sealing but before the
                // document is recorded is cleaned up too.
                mediaIds.append(mediaId);
                if (progress)
                    progress(QStringLiteral("Saving PDF sides for ") + person.name() + QChar(0x2026));
                QCoro::Task<QString> saving = self->download(address, production, vault, mediaId, false);
                const QString extension = co_await saving;
                ensureSession(self, epoch);
                documents.append(SavedDocument(mediaId, title.isEmpty() ? QStringLiteral("Sides") : title,
                                               mediaId + QLatin1Char('.') + extension));
            }

            for (const QJsonObject &submission : items(detail.value(QLatin1String("selfTapeSubmissions")))) {
                const QString submissionId = field(submission, "id");
                // Without this id no stable reference could be built, and later runs could not
                // tell the recording from others.
                if (submissionId.isEmpty())
                    throw DudidirError::invalid(QStringLiteral("A recording has no ORV reference."));
                const QList<QJsonObject> videos = items(submission.value(QLatin1String("videos")));
                for (qsizetype position = 0; position < videos.size(); ++position) {
                    const QJsonObject &video = videos.at(position);
                    const QString videoId = field(video, "id");
                    // A video with an id "v9" in submission "s1" becomes "s1:v9". Without an id
                    // its zero-based position stands in, so the second video becomes "s1:1",
                    // although the progress text calls it recording 2.
                    const QString reference = submissionId + QLatin1Char(':') +
                                              (videoId.isEmpty() ? QString::number(position) : videoId);
                    // A recording already held is carried over as it is: no download, and no entry
                    // in mediaIds.
                    if (const Take *held = heldTake(existingTakes, production, id, reference)) {
                        takes.append(*held);
                        continue;
                    }
                    const QString mediaId = Text::newUuid();
                    mediaIds.append(mediaId);
                    if (progress)
                        progress(QStringLiteral("Saving recording %1 for ").arg(position + 1) +
                                 person.name() + QChar(0x2026));
                    QCoro::Task<QString> saving =
                        self->download(field(video, "url"), production, vault, mediaId, true);
                    const QString extension = co_await saving;
                    ensureSession(self, epoch);
                    takes.append(
                        downloadedTake(mediaId, extension, production, person, submission, video, reference));
                }
            }

            // Empty texts go first, so that separators stand only between texts that have content.
            sides.removeAll(QString());
            person.sides = sides.join(sidesSeparator);
            person.documents = documents;
            person.detailsSaved = true;
            people.append(person);
        }

        // Counted before the list is moved away: within the call below, the order in which
        // arguments are evaluated is not fixed. Called-off entries are not included.
        const int count = int(people.size());
        co_return PreparedSession{SessionDay(production, date, std::move(people), Clock::now(), count),
                                  std::move(takes), mediaIds};
    } catch (...) {
        // A failed run leaves nothing of its own behind in the vault.
        for (const QString &id : std::as_const(mediaIds)) {
            // Each removal has its own try, so one that fails neither stops the rest nor replaces
            // the error that ended the run.
            try {
                vault.removeMedia(id);
            } catch (...) {
            }
        }
        throw;
    }
}

// Stores one file in the vault under the given id and returns its extension; video chooses the
// size limit and the type checks. Members are read before the first wait, after which the client
// may be gone.
QCoro::Task<QString> DudidirAPI::download(QString address, QString production, Vault vault, QString id,
                                          bool video) {
    const QUrl url = AssetPolicy::address(address, base());
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    const qint64 limit = video ? videoLimit : pdfLimit;

    // Room for the downloaded copy and the sealed one, and some to spare.
    const std::optional<qint64> space = DiskSpace::available(vault.root());
    // For a video this asks for more than 2 * 2147483648 + 536870912 = 4831838208 bytes, and for a
    // PDF more than 641728512; the message rounds these up. Unknown free space is refused as well.
    if (!space || *space <= 2 * limit + spaceReserve)
        throw DudidirError::invalid(QStringLiteral("Free up at least %1 before saving this session’s files.")
                                        .arg(video ? QStringLiteral("5 GB") : QStringLiteral("1 GB")));

    HttpRequest request = prepare(url);
    // A file, not JSON, is expected.
    request.setHeader("Accept", QByteArray());
    // Kept for later, as it also decides how a 401 or 403 is understood.
    const bool authenticated = AssetPolicy::authenticates(url, base());
    if (authenticated) {
        // Our credentials travel only to the service's own attachment paths.
        request.setHeader("Authorization", "Bearer " + m_token.value_or(QString()).toUtf8());
        request.setHeader("x-production-id", production.toUtf8());
    }

    // The file is plain until sealed, so it stays inside the owner's vault folder, never in a shared place.
    const QString path =
        vault.root() + QStringLiteral("/download-") + Text::newUuid() + QStringLiteral(".part");
    // Whatever happens, the plain copy does not outlive this call (a failed removal changes nothing).
    const auto removeCopy = qScopeGuard([path] { ::unlink(Posix::path(path).constData()); });
    // The request carries the client's time limits; a sign-out or reset cancels it with everything else in
    // flight, so a recording of gigabytes stops at once instead of running to its end.
    BoundedDownload transfer(limit);
    BoundedDownload::Result result;
    try {
        QCoro::Task<BoundedDownload::Result> fetching = transfer.download(transport(), request, path);
        result = co_await fetching;
    } catch (const NetworkError &) {
        // A reset has priority over what it did to the transfer.
        ensureSession(self, epoch);
        throw;
    }
    // Checked before the result is looked at, so a changed session is reported as such and not as
    // a failed download.
    ensureSession(self, epoch);

    if (!result.status)
        throw DudidirError::invalid(QStringLiteral("A session file could not be downloaded."));
    const int status = *result.status;
    // Only where our credentials were sent does a refusal speak of the sign-in; from any other
    // address, 401 and 403 fall to the general message below.
    if (authenticated && (status == 401 || status == 403))
        throw DudidirError::refused(
            status,
            QStringLiteral("ORV refused access to a session file. Sign in again before preparing it."));
    if (status < 200 || status > 299)
        throw DudidirError::invalid(QStringLiteral(
            "A session file could not be downloaded. Refresh access and prepare the session again."));

    // Measured on the file itself, independently of the transfer's own count. A file of exactly
    // the limit is accepted.
    const qint64 size = fileSize(path);
    if (size <= 0 || size > limit)
        throw DudidirError::invalid(QStringLiteral(
            "An attachment is empty or exceeds the offline file limit (2 GB for video; 50 MB for PDF)."));

    // The header check and the validation both come before sealing, so a file that fails either
    // never enters the vault.
    const QString extension = AssetPolicy::extensionForHeader(fileHeader(path), video);
    QCoro::Task<void> validating = AssetPolicy::validateFile(path, video);
    co_await validating;
    // The task captures copies, so it does not depend on this coroutine's locals while it runs on
    // another thread.
    QCoro::Task<void> sealing = runInBackground([vault, path, id] { vault.encryptMedia(path, id); });
    co_await sealing;
    // The still is made from the plain copy, so this must finish before the call ends and the
    // guard deletes that copy.
    if (video) {
        try {
            QCoro::Task<void> still = saveVideoThumbnail(path, id, vault);
            co_await still;
        } catch (...) {
            // A recording without a still is shown without one.
        }
    }
    co_return extension;
}
