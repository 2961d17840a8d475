/*
 * Stores the message as UTF-8 too, so that what() can return a pointer that stays valid as long as
 * the error.
 */
#include "MediaError.h"

MediaError::MediaError(const QString &message)
    : m_message(message)
    , m_what(message.toUtf8()) {}

MediaError MediaError::cancelled() {
    MediaError error(QStringLiteral("The media work was cancelled."));
    error.m_cancelled = true;
    return error;
}
