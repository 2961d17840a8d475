/*
 * Streams a response body into a file or a byte array under a byte limit. Both download() forms
 * wrap transfer(), which gives the transport two callbacks: one judges the announced length, the
 * other each piece before it is written. A callback stops the transfer by returning false and
 * leaves a flag behind, and transfer() reads those flags to turn the resulting NetworkError into
 * the real cause. The object remembers one transport and one transfer id for cancel(), so it
 * serves one download at a time.
 */
#include "BoundedDownload.h"

#include "FileDescriptor.h"
#include "FileError.h"
#include "NetworkError.h"
#include "Posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <exception>
#include <memory>

BoundedDownload::BoundedDownload(qint64 limit, QObject *parent)
    : QObject(parent)
    , m_limit(limit) {}

void BoundedDownload::cancel() {
    // An id of 0 means no transfer is running, and the QPointer turns null if the transport is
    // destroyed first.
    if (m_transport && m_transfer != 0)
        m_transport->cancel(m_transfer);
}

QCoro::Task<BoundedDownload::Result> BoundedDownload::download(HttpTransport *transport, HttpRequest request,
                                                               QString file) {
    FileDescriptor output(Posix::open(file, O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR));
    if (!output.isOpen())
        throw FileError(errno, "open", file);
    std::exception_ptr failure;
    int writeError = 0;
    std::optional<Result> result;
    try {
        // The file may have existed with other permissions, and the umask never widens ours.
        if (::fchmod(output.get(), S_IRUSR | S_IWUSR) != 0)
            throw FileError(errno, "fchmod", file);
        const int fd = output.get();
        QCoro::Task<std::optional<Result>> running =
            transfer(transport, std::move(request), [fd, &writeError](QByteArrayView chunk) {
                if (Posix::writeAll(fd, chunk))
                    return true;
                // Saved at once, because other calls may overwrite errno before the coroutine
                // resumes.
                writeError = errno;
                return false;
            });
        result = co_await running;
        if (!result)
            throw FileError(writeError, "write", file);
        // Closing can report a write error that came late, so the download counts as successful
        // only after it.
        if (output.close() != 0)
            throw FileError(errno, "close", file);
    } catch (...) {
        failure = std::current_exception();
    }
    // Every failure since the file was opened, including a cancelled transfer, comes through here,
    // so no partial file stays behind.
    if (failure) {
        output.close();
        Posix::removeIfPresent(file);
        std::rethrow_exception(failure);
    }
    co_return *result;
}

QCoro::Task<BoundedDownload::Result> BoundedDownload::download(HttpTransport *transport, HttpRequest request,
                                                               QByteArray &body) {
    body.clear();
    QCoro::Task<std::optional<Result>> running =
        transfer(transport, std::move(request), [&body](QByteArrayView chunk) {
            body.append(chunk);
            return true;
        });
    // This writer does not fail, so a transfer that returns has a result. After an exception,
    // `body` keeps the pieces that had arrived.
    const std::optional<Result> result = co_await running;
    co_return *result;
}

QCoro::Task<std::optional<BoundedDownload::Result>>
BoundedDownload::transfer(HttpTransport *transport, HttpRequest request,
                          std::function<bool(QByteArrayView)> write) {
    qint64 written = 0;
    bool overLimit = false;
    bool writeFailed = false;
    HttpSink sink;
    sink.head = [this, &overLimit](const HttpReply &head) {
        // A missing length counts as 0 and passes here; the count in the data callback then
        // enforces the limit.
        overLimit = head.contentLength().value_or(0) > m_limit;
        return !overLimit;
    };
    sink.data = [&](QByteArrayView piece) {
        // Tested before writing: with a limit of 100 and 90 bytes written, a piece of 10 passes,
        // while one of 11 is refused whole and the count stays at 90.
        if (written + piece.size() > m_limit) {
            overLimit = true;
            return false;
        }
        if (!write(piece)) {
            writeFailed = true;
            return false;
        }
        written += piece.size();
        return true;
    };

    m_transport = transport;
    // The transport stores the id through the pointer, which is what lets cancel() name this
    // transfer. The callbacks refer to locals of this coroutine, which live on while it is
    // suspended.
    QCoro::Task<HttpReply> sending = transport->send(std::move(request), std::move(sink), &m_transfer);
    HttpReply reply;
    try {
        reply = co_await sending;
    } catch (const NetworkError &error) {
        m_transfer = 0;
        // The flags come before the error's own kind, since a stop by our callbacks also arrives
        // as a NetworkError.
        if (writeFailed)
            co_return std::nullopt;
        if (overLimit)
            throw NetworkError(NetworkError::Kind::cancelled,
                               QStringLiteral("The download passed its limit."),
                               QStringLiteral("The download was stopped: it is larger than allowed."));
        if (error.kind() == NetworkError::Kind::timeout)
            throw NetworkError(error.kind(), QStringLiteral("The download timed out."));
        throw;
    }
    m_transfer = 0;
    co_return Result{reply.status != 0 ? std::optional<int>(reply.status) : std::nullopt, written};
}
