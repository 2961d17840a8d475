/*
 * Writes the current people and takes as CSV to the chosen path and announces the outcome; an
 * empty path does nothing, and the URL overload only converts to a local path.
 */
#include "DudidirStore.h"

#include "DayReport.h"
#include "FileFailure.h"
#include "platform/ChosenFile.h"

QString DudidirStore::reportFileName() const {
    return DayReport::fileName(m_date);
}

void DudidirStore::exportReport(const QString &path) {
    if (path.isEmpty())
        return;
    try {
        Vault::exportData(DayReport::csv(people(), takes()), path);
    } catch (...) {
        handle(FileFailure::saving(QStringLiteral("The report"), path, std::current_exception()));
        return;
    }
    setNotice(QStringLiteral("Report exported"));
}

void DudidirStore::exportReport(const QUrl &file) {
    exportReport(ChosenFile::localPath(file));
}
