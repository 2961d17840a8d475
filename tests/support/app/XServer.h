#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

// An X server of the test's own (Xvfb) with one screen of `size`, on a display number it chooses itself, with
// a black root window. It ends with the object.
class XServer {
public:
    explicit XServer(QSize size)
        : m_size(size) {}
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts the server and returns its display (":N"); empty when it did not start.
    QString start();

private:
    QSize m_size;
    QProcess m_process;
};
