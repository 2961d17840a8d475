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

#include <memory>

namespace {

// Qt derives some errors from the HTTP status (401, 404, 500, …); those still come with a complete reply.
bool completeReply(QNetworkReply::NetworkError code) {
    const int value = code;
    return value == 0 || (value >= 200 && value < 300) || (value >= 400 && value < 500);
}

struct LaterDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

} // namespace

BoundedDownload::BoundedDownload(qint64 limit, QObject *parent)
    : QObject(parent)
    , m_limit(limit) {}

void BoundedDownload::cancel() {
    if (m_reply)
        m_reply->abort();
}

QCoro::Task<BoundedDownload::Result> BoundedDownload::download(QNetworkAccessManager *transport,
                                                               QNetworkRequest request, const QString &file) {
    FileDescriptor output(Posix::open(file, O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR));
    if (!output.isOpen())
        throw FileError(errno, "open", file);
    // The file may have existed with other permissions, and the umask never widens ours.
    if (::fchmod(output.get(), S_IRUSR | S_IWUSR) != 0) {
        const int code = errno;
        output.close();
        Posix::removeIfPresent(file);
        throw FileError(code, "fchmod", file);
    }

    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(transport->get(request));
    m_reply = reply.get();
    // Keep little in memory: the socket is read only as fast as the file is written.
    reply->setReadBufferSize(1 << 20);

    qint64 written = 0;
    bool overLimit = false;
    int writeError = 0;
    QNetworkReply *watched = reply.get();
    const auto stop = [watched](bool &flag) {
        flag = true;
        watched->abort();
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
        if (overLimit || writeError)
            return;
        const QByteArray chunk = watched->readAll();
        if (written + chunk.size() > m_limit) {
            stop(overLimit);
            return;
        }
        if (!Posix::writeAll(output.get(), chunk)) {
            writeError = errno;
            watched->abort();
            return;
        }
        written += chunk.size();
    });

    co_await watched;
    watched->disconnect();
    m_reply.clear();

    const auto fail = [&](auto error) {
        output.close();
        Posix::removeIfPresent(file);
        throw error;
    };
    if (writeError)
        fail(FileError(writeError, "write", file));
    if (overLimit)
        fail(NetworkError(QNetworkReply::OperationCanceledError,
                          QStringLiteral("The download was stopped: it is larger than allowed.")));
    if (!completeReply(reply->error()))
        fail(NetworkError(reply->error(), reply->errorString()));
    if (output.close() != 0)
        fail(FileError(errno, "close", file));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    co_return Result{status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt, written};
}
