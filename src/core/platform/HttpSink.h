#pragma once

#include "HttpReply.h"

#include <QByteArrayView>

#include <functional>

// Who takes a reply while it arrives. Either callback may stop the transfer by returning false; the exchange
// then ends in NetworkError::Kind::cancelled.
struct HttpSink {
    // Once the status line and headers of the final reply are in, before any of the body.
    std::function<bool(const HttpReply &head)> head;
    // Each piece of the body as it arrives. Without it the body collects in the reply.
    std::function<bool(QByteArrayView piece)> data;
};
