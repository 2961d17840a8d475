#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// A transfer that ended without a complete HTTP reply: no connection, a time-out, a cancelled or broken
// transfer. It keeps Qt's own error code and text.
class NetworkError : public std::runtime_error {
public:
    NetworkError(QNetworkReply::NetworkError code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(code) {}

    QNetworkReply::NetworkError code() const { return m_code; }
    bool cancelled() const { return m_code == QNetworkReply::OperationCanceledError; }

private:
    QNetworkReply::NetworkError m_code;
};
