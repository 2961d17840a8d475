#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A security key failed in a way the user cannot fix by answering the prompt again (a locked PIN, a key
// without user verification, a broken connection). Carries the key library's own text.
class SecurityKeyError : public std::exception {
public:
    explicit SecurityKeyError(const QString &message)
        : m_what(QStringLiteral("The security key could not sign in: %1").arg(message).toUtf8()) {}
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};
