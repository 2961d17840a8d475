/*
 * Counts requests and deletes outdated files: renew() raises the number, so keep() refuses a path
 * that comes with an older one.
 */
#include "WorkingCopy.h"

#include <QFile>

int WorkingCopy::renew() {
    drop();
    return ++m_request;
}

bool WorkingCopy::keep(int request, const QString &path) {
    if (!current(request)) {
        QFile::remove(path);
        return false;
    }
    drop();
    m_path = path;
    return true;
}

void WorkingCopy::drop() {
    if (m_path.isEmpty())
        return;
    QFile::remove(m_path);
    m_path.clear();
}
