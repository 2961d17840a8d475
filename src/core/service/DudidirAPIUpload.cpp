#include "DudidirAPI.h"

#include "BackgroundTask.h"
#include "DudidirError.h"
#include "FileDescriptor.h"
#include "FileError.h"
#include "Instant.h"
#include "Posix.h"
#include "Take.h"
#include "Text.h"
#include "Vault.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The movie is copied into the body this much at a time: the most an upload holds in memory.
constexpr qsizetype copyBlock = 1'048'576;
// Durations at or beyond this many seconds do not fit the 64-bit integer the form field holds.
constexpr double durationLimit = 9'223'372'036'854'775'807.0;

// The take's file name goes into a part header between double quotes; a quote or a control character (a line
// break above all) would end the header early and let the name write header lines of its own.
bool isSafeHeaderText(const QString &text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// The form's text fields, in the order they are written.
QList<std::pair<QByteArray, QByteArray>> formFields(const Take &take) {
    if (!std::isfinite(take.duration) || std::fabs(take.duration) >= durationLimit)
        throw DudidirError::invalid(
            QStringLiteral("This take has no valid duration and cannot be uploaded."));
    const QString capturedAt = formatInstant(take.capturedAt);
    if (capturedAt.isEmpty())
        throw DudidirError::invalid(
            QStringLiteral("This take has no valid capture time and cannot be uploaded."));
    // std::llround rounds halves away from zero.
    return {
        {"takeNumber", QByteArray::number(take.number)},
        {"duration", QByteArray::number(static_cast<qlonglong>(std::llround(take.duration)))},
        {"source", "IN_PERSON"},
        {"capturedAt", capturedAt.toUtf8()},
        {"notes", QByteArray()},
    };
}

QByteArray contentType(const QString &fileName) {
    return fileName.endsWith(QLatin1String(".mp4")) ? QByteArrayLiteral("video/mp4")
                                                    : QByteArrayLiteral("video/quicktime");
}

// The boundary and the two temporary files of one upload, both removed however the upload ends (either may
// never have been made). Each upload has fresh names.
class UploadFiles {
public:
    explicit UploadFiles(const QString &root)
        : m_boundary("orv-" + Text::newUuid().toLatin1())
        , m_media(root + QStringLiteral("/upload-media-") + Text::newUuid() + QStringLiteral(".mov"))
        , m_body(root + QLatin1Char('/') + Text::newUuid() + QStringLiteral(".upload")) {}
    UploadFiles(const UploadFiles &) = delete;
    UploadFiles &operator=(const UploadFiles &) = delete;
    ~UploadFiles() {
        ::unlink(Posix::path(m_media).constData());
        ::unlink(Posix::path(m_body).constData());
    }
    const QByteArray &boundary() const { return m_boundary; }
    const QString &media() const { return m_media; }
    const QString &body() const { return m_body; }

private:
    QByteArray m_boundary;
    QString m_media;
    QString m_body;
};

// Restores the take into the media file and writes the complete request body beside it. Runs off the main
// thread; holds at most one block of the movie in memory.
void writeBody(const Vault &vault, const Take &take, const QList<std::pair<QByteArray, QByteArray>> &fields,
               const QByteArray &boundary, const QString &mediaPath, const QString &bodyPath) {
    vault.decryptMedia(take.id, mediaPath);

    FileDescriptor body(Posix::open(bodyPath, O_WRONLY | O_CREAT | O_EXCL, 0600));
    if (!body.isOpen())
        throw DudidirError::invalid(QStringLiteral("Not enough space to prepare the upload."));
    // The body holds the plain movie: 0600 whatever the umask.
    if (::fchmod(body.get(), 0600) != 0)
        throw FileError(errno, "set permissions of", bodyPath);

    QByteArray head;
    for (const auto &[name, value] : fields)
        head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value + "\r\n";
    if (!Posix::writeAll(body.get(), head))
        throw FileError(errno, "write", bodyPath);
    const QByteArray videoHead =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"video\"; filename=\"" +
        take.fileName.toUtf8() + "\"\r\nContent-Type: " + contentType(take.fileName) + "\r\n\r\n";
    if (!Posix::writeAll(body.get(), videoHead))
        throw FileError(errno, "write", bodyPath);

    FileDescriptor media(Posix::open(mediaPath, O_RDONLY));
    if (!media.isOpen())
        throw FileError(errno, "open", mediaPath);
    Posix::copyAll(media.get(), mediaPath, body.get(), bodyPath, copyBlock);
    if (media.close() != 0)
        throw FileError(errno, "close", mediaPath);

    if (!Posix::writeAll(body.get(), "\r\n--" + boundary + "--\r\n"))
        throw FileError(errno, "write", bodyPath);
    Posix::syncFile(body.get(), bodyPath);
    if (body.close() != 0)
        throw FileError(errno, "close", bodyPath);
}

// One request with the token as it stands: a refusal is not retried, so nothing is refreshed first. The body
// is streamed from the finished file.
HttpRequest uploadRequest(const DudidirAPI &api, const Take &take, const QByteArray &boundary,
                          const QString &body) {
    HttpRequest request =
        api.prepare(api.url(QStringLiteral("/auditions/") + take.auditionId + QStringLiteral("/videos")));
    request.method = "POST";
    // The service answers with JSON all the same; the upload names no Accept.
    request.headers = {
        {"Accept", QByteArray()},
        {"Content-Type", "multipart/form-data; boundary=" + boundary},
        {"x-production-id", take.productionId.toUtf8()},
        {"Authorization", "Bearer " + api.token().value_or(QString()).toUtf8()},
    };
    request.bodyFile = body;
    return request;
}

void checkUploadable(const Take &take) {
    if (!isSafeHeaderText(take.fileName))
        throw DudidirError::invalid(
            QStringLiteral("This take's file name cannot be sent to ORV. Nothing was uploaded."));
}

} // namespace

// g++ 12 destroys some temporaries of a co_await expression twice, so every awaited task below is started
// in a statement of its own, and text is built outside the coroutine.
QCoro::Task<QString> DudidirAPI::upload(Take take, Vault vault, BeforeWrite beforeWrite) {
    QPointer<DudidirAPI> self(this);
    const int epoch = m_epoch;
    checkUploadable(take);
    const QList<std::pair<QByteArray, QByteArray>> fields = formFields(take);
    const UploadFiles files(vault.root());
    const QByteArray boundary = files.boundary();
    const QString media = files.media();
    const QString body = files.body();

    QCoro::Task<void> preparing = runInBackground([vault, take, fields, boundary, media, body] {
        writeBody(vault, take, fields, boundary, media, body);
    });
    co_await preparing;
    if (!self || self->m_epoch != epoch)
        throw DudidirError::changed();

    HttpRequest request = uploadRequest(*this, take, boundary, body);
    beforeWrite();
    // Marking the write may have ended the session: then nothing goes out.
    if (!self || self->m_epoch != epoch)
        throw DudidirError::changed();
    QCoro::Task<Reply> sending = transfer(std::move(request));
    const Reply reply = co_await sending;
    co_return acceptedId(object(decode(reply)));
}
