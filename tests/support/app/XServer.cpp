/*
 * Runs Xvfb as a child process and blocks until it has reported its display number or a wait has
 * failed.
 */
#include "XServer.h"

#include <QStringList>

XServer::~XServer() {
    m_process.terminate();
    // Leaves the server up to ten seconds to end by itself; QProcess kills what still runs when it
    // is destroyed.
    m_process.waitForFinished(10'000);
}

QString XServer::start() {
    // Xvfb writes the display number it took to the descriptor named, here its output.
    QStringList arguments{QStringLiteral("-displayfd"),
                          QStringLiteral("1"),
                          QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(m_size.width()).arg(m_size.height()),
                          QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"),
                          QStringLiteral("-br")};
    if (!m_framebufferFolder.isEmpty())
        arguments << QStringLiteral("-fbdir") << m_framebufferFolder;
    m_process.start(QStringLiteral("Xvfb"), arguments);
    if (!m_process.waitForStarted(10'000))
        return {};
    // Output may arrive in pieces, so a whole line is awaited: "99" without its line break could
    // be the start of a longer number.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(30'000))
            return {};
    }
    bool ok = false;
    const int number = m_process.readLine().trimmed().toInt(&ok);
    return ok ? QStringLiteral(":%1").arg(number) : QString();
}
