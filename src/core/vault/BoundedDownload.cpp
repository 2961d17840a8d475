#include "BoundedDownload.h"

#include "FileDescriptor.h"
#include "FileError.h"
#include "NetworkError.h"
#include "Posix.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <fcntl.h>
#include <sys/stat.h>

#include <exception>
#include <memory>

namespace {

// Qt derives some errors from the HTTP status (401, 404, 500, …; 400 and 418 become a "protocol" error);
// those still come with a complete reply.
bool completeReply(QNetworkReply::NetworkError code) {
    const int value = code;
    return value == 0 || (value >= 200 && value < 300) ||
           code == QNetworkReply::ProtocolInvalidOperationError || (value >= 400 && value < 500);
}

struct LaterDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

BoundedDownload::BoundedDownload(qint64 limit, QObject *parent)
    : QObject(parent)
    , m_limit(limit) {}

void BoundedDownload::cancel() {
    if (m_reply) {
        m_cancelled = true;
        m_reply->abort();
    }
}

QCoro::Task<BoundedDownload::Result> BoundedDownload::download(QNetworkAccessManager *transport,
                                                               QNetworkRequest request, QString file) {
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
            transfer(transport, std::move(request), [fd, &writeError](const QByteArray &chunk) {
                if (Posix::writeAll(fd, chunk))
                    return true;
                writeError = errno;
                return false;
            });
        result = co_await running;
        if (!result)
            throw FileError(writeError, "write", file);
        if (output.close() != 0)
            throw FileError(errno, "close", file);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        output.close();
        Posix::removeIfPresent(file);
        std::rethrow_exception(failure);
    }
    co_return *result;
}

QCoro::Task<BoundedDownload::Result> BoundedDownload::download(QNetworkAccessManager *transport,
                                                               QNetworkRequest request, QByteArray &body) {
    body.clear();
    QCoro::Task<std::optional<Result>> running =
        transfer(transport, std::move(request), [&body](const QByteArray &chunk) {
            body.append(chunk);
            return true;
        });
    const std::optional<Result> result = co_await running;
    co_return *result;
}

QCoro::Task<std::optional<BoundedDownload::Result>>
BoundedDownload::transfer(QNetworkAccessManager *transport, QNetworkRequest request,
                          std::function<bool(const QByteArray &)> write) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(transport->get(request));
    m_reply = reply.get();
    m_cancelled = false;
    // Keep little in memory: the socket is read only as fast as the body is taken away.
    reply->setReadBufferSize(1 << 20);

    qint64 written = 0;
    bool overLimit = false;
    bool writeFailed = false;
    QNetworkReply *watched = reply.get();
    // Aborting from inside the reply's own signals upsets Qt; the flag stops the body from being taken
    // meanwhile.
    const auto stop = [watched](bool &flag) {
        flag = true;
        QMetaObject::invokeMethod(watched, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto announced = [this, watched](qint64 total) {
        return total > m_limit ||
               watched->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_limit;
    };

    connect(watched, &QNetworkReply::metaDataChanged, watched, [&] {
        if (!overLimit && announced(-1))
            stop(overLimit);
    });
    connect(watched, &QNetworkReply::downloadProgress, watched, [&](qint64 received, qint64 total) {
        if (!overLimit && (received > m_limit || announced(total)))
            stop(overLimit);
    });
    connect(watched, &QNetworkReply::readyRead, watched, [&] {
        if (overLimit || writeFailed)
            return;
        const QByteArray chunk = watched->readAll();
        if (written + chunk.size() > m_limit) {
            stop(overLimit);
            return;
        }
        if (!write(chunk)) {
            stop(writeFailed);
            return;
        }
        written += chunk.size();
    });

    co_await watched;
    watched->disconnect();
    m_reply.clear();

    if (writeFailed)
        co_return std::nullopt;
    if (overLimit)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The download was stopped: it is larger than allowed."));
    // Qt ends a transfer that outlived the request's time-out as if someone had cancelled it; nobody did.
    if (reply->error() == QNetworkReply::OperationCanceledError && !m_cancelled)
        throw NetworkError(QNetworkReply::TimeoutError, QStringLiteral("The download timed out."));
    if (!completeReply(reply->error()))
        throw NetworkError(reply->error(), reply->errorString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    co_return Result{status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt, written};
}
