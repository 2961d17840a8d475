#pragma once

#include <QString>

#include <stdexcept>

// A transfer that ended without a complete HTTP reply: no connection, a time-out, a failed certificate
// check, a connection that closed or broke, or a transfer someone stopped. `what()` keeps the transport's
// own text for a developer; a person is shown sentence(), which never repeats it.
class NetworkError : public std::runtime_error {
public:
    enum class Kind {
        unreachable, // no connection could be made
        unresolved,  // the server's name could not be looked up
        timeout,     // no progress, or no end, within the time allowed
        tls,         // the secure connection could not be set up or its certificate was not trusted
        closed,      // the connection closed or broke before the whole reply arrived
        cancelled,   // stopped on purpose: cancelled, or refused by whoever took the body
        other,
    };

    // `sentence` is for a failure that has a better one than its kind's.
    NetworkError(Kind kind, const QString &detail, const QString &sentence = {})
        : std::runtime_error(detail.toStdString())
        , m_kind(kind)
        , m_sentence(sentence) {}

    Kind kind() const { return m_kind; }
    bool cancelled() const { return m_kind == Kind::cancelled; }

    // What a person is told about this failure, in words they can act on.
    QString sentence() const { return m_sentence.isEmpty() ? sentenceOf(m_kind) : m_sentence; }
    static QString sentenceOf(Kind kind);

private:
    Kind m_kind;
    QString m_sentence;
};
