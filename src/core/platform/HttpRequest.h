#pragma once

#include "HttpBodySource.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

// One HTTP request as the transport sends it. Nothing is kept between exchanges: no cookies, no cache, no
// stored credentials, and redirects are never followed.
struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    // Sent in this order. A header with an empty value removes one the transport would add by itself
    // (such as "Accept").
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The body, sent with its Content-Length: these bytes, or what `bodySource` makes while the request goes
    // out.
    QByteArray body;
    std::shared_ptr<HttpBodySource> bodySource;
    // The longest wait for a connection to be made, for any further byte in either direction, and for the
    // whole exchange however steadily data moves.
    std::chrono::milliseconds connectTimeout{25'000};
    std::chrono::milliseconds idleTimeout{25'000};
    std::chrono::milliseconds totalTimeout{600'000};

    bool hasBody() const { return !body.isEmpty() || bodySource; }
    // Reads may be sent on a connection kept from an earlier exchange; anything else is a write.
    bool isWrite() const { return method != "GET" && method != "HEAD"; }

    // Replaces the value of a header (names compare without case) or adds it.
    void setHeader(const QByteArray &name, const QByteArray &value) {
        for (auto &[key, existing] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                existing = value;
                return;
            }
        }
        headers.append({name, value});
    }
};
