/*
 * Creates errors through one named factory per kind and chooses the sentence the user reads.
 * invalid and refused carry the caller's sentence; the other kinds leave the message empty and get
 * a fixed one from errorDescription.
 */
#include "DudidirError.h"

DudidirError::DudidirError(Kind kind, int status, QString message)
    : m_kind(kind)
    , m_status(status)
    , m_message(std::move(message)) {
    // what() hands out a bare pointer, so the UTF-8 bytes must live in the error itself. They are
    // made in the body because errorDescription reads the kind and the message set above.
    m_what = errorDescription().toUtf8();
}

DudidirError DudidirError::invalid(const QString &message) {
    return DudidirError(Kind::invalid, 0, message);
}

DudidirError DudidirError::refused(int status, const QString &message) {
    return DudidirError(Kind::refused, status, message);
}

DudidirError DudidirError::expired() {
    return DudidirError(Kind::expired, 0, {});
}

DudidirError DudidirError::scope() {
    return DudidirError(Kind::scope, 0, {});
}

DudidirError DudidirError::changed() {
    return DudidirError(Kind::changed, 0, {});
}

QString DudidirError::errorDescription() const {
    switch (m_kind) {
    case Kind::invalid:
    case Kind::refused:
        return m_message;
    case Kind::expired:
        return QStringLiteral(
            "Connect and sign in again to unlock this workspace. Your saved work is still on this device.");
    case Kind::scope:
        return QStringLiteral("This item is outside the current account or production.");
    case Kind::changed:
        return QStringLiteral("The signed-in account changed. Please try again.");
    }
    return m_message;
}
