#pragma once

#include <QString>

#include <cstring>
#include <stdexcept>

// A failed file operation, with the errno that explains it and the file it was done to.
class FileError : public std::runtime_error {
public:
    FileError(int code, const char *operation, const QString &path)
        : std::runtime_error(
              QStringLiteral("%1 \"%2\": %3")
                  .arg(QLatin1String(operation), path, QString::fromLocal8Bit(std::strerror(code)))
                  .toStdString())
        , m_code(code)
        , m_path(path) {}

    int code() const { return m_code; }
    // The file or folder the failed operation was done to, as it was named.
    const QString &path() const { return m_path; }

private:
    int m_code;
    QString m_path;
};
