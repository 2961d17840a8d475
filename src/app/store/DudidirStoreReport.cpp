#include "DudidirStore.h"

#include "DayReport.h"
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
        handle(std::current_exception());
        return;
    }
    setNotice(QStringLiteral("Report exported"));
}

void DudidirStore::exportReport(const QUrl &file) {
    exportReport(ChosenFile::localPath(file));
}
