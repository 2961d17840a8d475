/*
 * Ties a folder on disk to one object's lifetime: construction creates it, destruction deletes it
 * recursively, and file() merely joins names.
 */
#include "SlateFolder.h"

#include "Posix.h"
#include "Text.h"

#include <QDir>
#include <QFileInfo>

SlateFolder::SlateFolder(const QString &outputFile)
    : m_path(QFileInfo(outputFile).absolutePath() + QStringLiteral("/playback-slates-") + Text::newUuid()) {
    Posix::makePath(m_path);
}

SlateFolder::~SlateFolder() {
    QDir(m_path).removeRecursively();
}

QString SlateFolder::file(const QString &name) const {
    return m_path + QLatin1Char('/') + name;
}
