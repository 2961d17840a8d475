#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

// An X server of the test's own (Xvfb) with one screen of `size`, on a display number it chooses itself, with
// a black root window. Given a folder, it keeps its screen there as a file (Xvfb_screen0, an X window dump),
// which a process drawing on another server reads. It ends with the object.
class XServer {
public:
    explicit XServer(QSize size, const QString &framebufferFolder = {})
        : m_size(size)
        , m_framebufferFolder(framebufferFolder) {}
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts the server and returns its display (":N"); empty when it did not start.
    QString start();

private:
    QSize m_size;
    QString m_framebufferFolder;
    QProcess m_process;
};
