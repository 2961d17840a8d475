#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

// What came back: the status and headers of the final HTTP reply, and its body unless a sink took it.
struct HttpReply {
    int status = 0;
    // Names in lower case, values as sent.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header; empty when absent.
    QByteArray header(const QByteArray &name) const {
        const QByteArray wanted = name.toLower();
        for (const auto &[key, value] : headers) {
            if (key == wanted)
                return value;
        }
        return {};
    }
    // The length the server announced, when it announced a valid one.
    std::optional<qint64> contentLength() const {
        bool ok = false;
        const qint64 length = header("content-length").trimmed().toLongLong(&ok);
        return ok && length >= 0 ? std::optional<qint64>(length) : std::nullopt;
    }
};
