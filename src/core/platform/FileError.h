#pragma once

#include <QString>

#include <cstring>
#include <stdexcept>

// A failed file operation, with the errno that explains it.
class FileError : public std::runtime_error {
public:
    FileError(int code, const char *operation, const QString &path)
        : std::runtime_error(
              QStringLiteral("%1 \"%2\": %3")
                  .arg(QLatin1String(operation), path, QString::fromLocal8Bit(std::strerror(code)))
                  .toStdString())
        , m_code(code) {}

    int code() const { return m_code; }

private:
    int m_code;
};
