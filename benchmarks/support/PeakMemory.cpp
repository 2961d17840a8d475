#include "PeakMemory.h"

#include <QByteArray>
#include <QFile>

namespace {

// A size line of /proc/self/status in bytes ("VmRSS:", "VmHWM:"), or -1 when it cannot be read.
qint64 statusBytes(const QByteArray &key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 PeakMemory::resident() {
    return statusBytes("VmRSS:");
}

qint64 PeakMemory::reset() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return resident();
}

qint64 PeakMemory::peak() {
    return statusBytes("VmHWM:");
}
