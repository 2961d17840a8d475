#pragma once

#include <QString>

#include <exception>

// The one error of the rules, the vault and the service client. It carries the complete sentence the user
// reads.
class DudidirError : public std::exception {
public:
    enum class Kind { invalid, refused, expired, scope, changed };

    static DudidirError invalid(const QString &message);
    static DudidirError refused(int status, const QString &message);
    static DudidirError expired();
    static DudidirError scope();
    static DudidirError changed();

    Kind kind() const { return m_kind; }
    // The HTTP status of a refusal; 0 for the other kinds.
    int status() const { return m_status; }
    // The sentence shown to the user, never absent.
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    DudidirError(Kind kind, int status, QString message);

    Kind m_kind;
    int m_status;
    QString m_message;
    QByteArray m_what;
};
