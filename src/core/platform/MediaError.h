#pragma once

#include <QString>

#include <exception>

// A failure of the media layer (GStreamer): a pipeline that would not start, an element that reported an
// error, a file that is not playable. It carries GStreamer's own message so the cause stays readable. A
// cancelled pipeline ends with the same type, marked as a cancellation.
class MediaError : public std::exception {
public:
    explicit MediaError(const QString &message);
    static MediaError cancelled();

    bool isCancelled() const { return m_cancelled; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
    bool m_cancelled = false;
};
