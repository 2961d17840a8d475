#include "DudidirStore.h"

#include "Posix.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace {

// Plain copies that only live while something uses them: decrypted playback and document files and slate
// work ("playback-…"), upload bodies ("upload-media-…", "….upload") and downloads still to be sealed
// ("download-….part").
bool isLeftover(const QString &name) {
    return name.startsWith(QLatin1String("playback-")) || name.startsWith(QLatin1String("upload-media-")) ||
           (name.endsWith(QLatin1String(".upload")) && name.size() > 7) ||
           (name.startsWith(QLatin1String("download-")) && name.endsWith(QLatin1String(".part")));
}

} // namespace

void DudidirStore::sweepLeftovers(const QString &folder) {
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        if (!isLeftover(name))
            continue;
        // A folder (slate work) goes with its content; a link goes without what it points to. Failures are
        // left for the next sweep.
        std::error_code ignored;
        std::filesystem::remove_all(Posix::path(folder + QLatin1Char('/') + name).toStdString(), ignored);
    }
}

void DudidirStore::cleanPlaybackFiles() {
    if (m_vault)
        sweepLeftovers(m_vault->root());
}
