/*
 * Reads the mounted file systems through QStorageInfo, keeps them as a list of maps and signals
 * when that list changes. Switching watching on reads once, then leaves either a notifier on the
 * mount table or a timer to call refresh(). Whichever was set up lives until watching is switched
 * off or the object is destroyed. The last list read stays in place after watching ends.
 */
#include "MountedVolumes.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How often the list is read again where the mount table gives no notice of changes.
constexpr int pollInterval = 3000;

} // namespace

MountedVolumes::MountedVolumes(QObject *parent)
    : QObject(parent) {}

MountedVolumes::~MountedVolumes() {
    stopWatching();
}

QList<MountedVolumes::Volume> MountedVolumes::read() {
    QList<Volume> found;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        // A volume mounted over a single file has a root path that is no directory, so the second
        // test drops it.
        if (!storage.isValid() || !QFileInfo(storage.rootPath()).isDir())
            continue;
        found.append({storage.rootPath(), storage.name(), QString::fromUtf8(storage.fileSystemType()),
                      storage.isReady(), storage.isReadOnly()});
    }
    return found;
}

QVariantList MountedVolumes::toVariant(const QList<Volume> &volumes) {
    QVariantList list;
    for (const Volume &volume : volumes)
        list.append(QVariantMap{{QStringLiteral("root"), volume.root},
                                {QStringLiteral("label"), volume.label},
                                {QStringLiteral("fileSystem"), volume.fileSystem},
                                {QStringLiteral("ready"), volume.ready},
                                {QStringLiteral("readOnly"), volume.readOnly}});
    return list;
}

QList<MountedVolumes::Volume> MountedVolumes::fromVariant(const QVariantList &volumes) {
    QList<Volume> list;
    for (const QVariant &entry : volumes) {
        const QVariantMap volume = entry.toMap();
        // A missing "ready" counts as true and a missing "readOnly" as false, the same defaults as
        // Volume has.
        list.append({volume.value(QStringLiteral("root")).toString(),
                     volume.value(QStringLiteral("label")).toString(),
                     volume.value(QStringLiteral("fileSystem")).toString(),
                     volume.value(QStringLiteral("ready"), true).toBool(),
                     volume.value(QStringLiteral("readOnly")).toBool()});
    }
    return list;
}

void MountedVolumes::setWatching(bool watching) {
    // Setting the same value again stops here, so a second true cannot open the table twice.
    if (watching == m_watching)
        return;
    m_watching = watching;
    if (watching) {
        refresh();
        // The kernel flags the mount table as changed to poll() (POLLPRI) whenever a file system is mounted
        // or unmounted; nothing is read until then.
        m_table = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (m_table >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(m_table, QSocketNotifier::Exception);
            connect(m_notifier.get(), &QSocketNotifier::activated, this, &MountedVolumes::refresh);
        } else {
            m_timer = std::make_unique<QTimer>();
            connect(m_timer.get(), &QTimer::timeout, this, &MountedVolumes::refresh);
            m_timer->start(pollInterval);
        }
    } else {
        stopWatching();
    }
    emit watchingChanged();
}

void MountedVolumes::refresh() {
    QVariantList volumes = toVariant(read());
    // The maps are compared by value and in order, so a changed label or read-only flag counts as
    // a change too, while a wake-up that alters nothing shown stays silent.
    if (volumes == m_volumes)
        return;
    m_volumes = std::move(volumes);
    emit volumesChanged();
}

void MountedVolumes::stopWatching() {
    // The notifier goes before its descriptor is closed, as it must not watch a closed one.
    // Setting -1 afterwards makes a second call harmless, such as the destructor's after watching
    // was switched off.
    m_notifier.reset();
    m_timer.reset();
    if (m_table >= 0) {
        ::close(m_table);
        m_table = -1;
    }
}
