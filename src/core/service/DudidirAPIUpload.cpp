#include "DudidirAPI.h"

#include "BackgroundTask.h"
#include "DudidirError.h"
#include "HttpBodySource.h"
#include "Instant.h"
#include "MediaStream.h"
#include "Take.h"
#include "Text.h"
#include "Vault.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace {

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

// The request body, made while it goes out: the form's fields and the head of the movie's part, the take
// restored chunk by chunk, and the closing line. Nothing of it is written to disk.
class UploadBody : public HttpBodySource {
public:
    UploadBody(QByteArray head, std::unique_ptr<MediaStream> movie, QByteArray tail)
        : m_head(std::move(head))
        , m_movie(std::move(movie))
        , m_tail(std::move(tail)) {}

    qint64 size() const override { return m_head.size() + m_movie->size() + m_tail.size(); }

    std::optional<qsizetype> read(char *buffer, qsizetype capacity) override {
        qsizetype written = 0;
        const auto copy = [&](const QByteArray &from, qsizetype &at) {
            const qsizetype count = std::min(capacity - written, from.size() - at);
            std::memcpy(buffer + written, from.constData() + at, size_t(count));
            at += count;
            written += count;
        };
        while (written < capacity) {
            if (m_headAt < m_head.size()) {
                copy(m_head, m_headAt);
            } else if (!m_movieEnded) {
                const std::optional<qsizetype> got = m_movie->read(buffer + written, capacity - written);
                if (!got)
                    break;
                m_movieEnded = *got == 0;
                written += *got;
            } else if (m_tailAt < m_tail.size()) {
                copy(m_tail, m_tailAt);
            } else {
                break;
            }
        }
        // Nothing yet, and more to come: the movie is still being restored.
        if (written == 0 && !(m_movieEnded && m_tailAt == m_tail.size()))
            return std::nullopt;
        return written;
    }

    void whenReady(std::function<void()> wake) override { m_movie->whenReady(std::move(wake)); }

    // Blocks until the first of the movie is restored, or throws why it cannot be.
    void waitUntilReady() { m_movie->waitUntilReady(); }

private:
    QByteArray m_head;
    qsizetype m_headAt = 0;
    std::unique_ptr<MediaStream> m_movie;
    bool m_movieEnded = false;
    QByteArray m_tail;
    qsizetype m_tailAt = 0;
};

// The five fields, each a part of its own, and the head of the movie's part.
QByteArray formHead(const Take &take, const QList<std::pair<QByteArray, QByteArray>> &fields,
                    const QByteArray &boundary) {
    QByteArray head;
    for (const auto &[name, value] : fields)
        head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value + "\r\n";
    head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"video\"; filename=\"" +
            take.fileName.toUtf8() + "\"\r\nContent-Type: " + contentType(take.fileName) + "\r\n\r\n";
    return head;
}

// Opens the sealed take for sending and waits until its first chunk is restored: a take that cannot be
// restored from its start fails here, before anything is sent. Runs off the main thread.
std::shared_ptr<UploadBody> openBody(const Vault &vault, const Take &take,
                                     const QList<std::pair<QByteArray, QByteArray>> &fields,
                                     const QByteArray &boundary) {
    auto body = std::make_shared<UploadBody>(formHead(take, fields, boundary), vault.streamMedia(take.id),
                                             "\r\n--" + boundary + "--\r\n");
    body->waitUntilReady();
    return body;
}

// One request with the token as it stands: a refusal is not retried, so nothing is refreshed first.
HttpRequest uploadRequest(const DudidirAPI &api, const Take &take, const QByteArray &boundary,
                          std::shared_ptr<UploadBody> body) {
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
    request.bodySource = std::move(body);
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
    const QByteArray boundary = "orv-" + Text::newUuid().toLatin1();

    QCoro::Task<std::shared_ptr<UploadBody>> preparing =
        runInBackground([vault, take, fields, boundary] { return openBody(vault, take, fields, boundary); });
    std::shared_ptr<UploadBody> body = co_await preparing;
    if (!self || self->m_epoch != epoch)
        throw DudidirError::changed();

    HttpRequest request = uploadRequest(*this, take, boundary, std::move(body));
    beforeWrite();
    // Marking the write may have ended the session: then nothing goes out.
    if (!self || self->m_epoch != epoch)
        throw DudidirError::changed();
    QCoro::Task<Reply> sending = transfer(std::move(request));
    const Reply reply = co_await sending;
    co_return acceptedId(object(decode(reply)));
}
