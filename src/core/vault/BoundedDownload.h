#pragma once

#include "HttpRequest.h"
#include "HttpTransport.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

// One download streamed to a file that stops the moment it would deliver more than `limit` bytes: when the
// server announces a larger body, or when the bytes received grow past the limit. Exactly `limit` bytes
// pass. Redirects are never followed: a 3xx answer is the result.
class BoundedDownload final : public QObject {
    Q_OBJECT

public:
    struct Result {
        // The HTTP status; absent when the answer was not HTTP.
        std::optional<int> status;
        // Bytes written to the file.
        qint64 size = 0;
    };

    explicit BoundedDownload(qint64 limit, QObject *parent = nullptr);

    qint64 limit() const { return m_limit; }

    // Fetches `request` over `transport` into `file` (created or replaced, mode 0600). A download that grows
    // past the limit, or that cancel() stops, throws NetworkError with Kind::cancelled; one that outlives the
    // request's time-outs throws it with Kind::timeout; other transfer failures throw NetworkError, and file
    // errors FileError. On every failure the file is removed; on success it belongs to the caller.
    QCoro::Task<Result> download(HttpTransport *transport, HttpRequest request, QString file);

    // The same into memory, for small bodies such as images; `body` holds what arrived.
    QCoro::Task<Result> download(HttpTransport *transport, HttpRequest request, QByteArray &body);

    // Stops the transfer in flight, if any.
    void cancel();

private:
    // Hands each piece of the body to `write`; nothing when `write` failed.
    QCoro::Task<std::optional<Result>> transfer(HttpTransport *transport, HttpRequest request,
                                                std::function<bool(QByteArrayView)> write);

    const qint64 m_limit;
    QPointer<HttpTransport> m_transport;
    HttpTransport::Id m_transfer = 0;
};
