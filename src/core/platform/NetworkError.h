#pragma once

#include <QString>

#include <stdexcept>

// A transfer that ended without a complete HTTP reply: no connection, a time-out, a failed certificate
// check, a connection that closed or broke, or a transfer someone stopped. It keeps the transport's own text.
class NetworkError : public std::runtime_error {
public:
    enum class Kind {
        unreachable, // no connection could be made
        timeout,     // no progress, or no end, within the time allowed
        tls,         // the secure connection could not be set up or its certificate was not trusted
        closed,      // the connection closed or broke before the whole reply arrived
        cancelled,   // stopped on purpose: cancelled, or refused by whoever took the body
        other,
    };

    NetworkError(Kind kind, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind) {}

    Kind kind() const { return m_kind; }
    bool cancelled() const { return m_kind == Kind::cancelled; }

private:
    Kind m_kind;
};
