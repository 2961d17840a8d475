/*
 * Maps a dialog's URL to a local path, or to an empty string.
 */
#include "ChosenFile.h"

#include <QDir>

QString ChosenFile::localPath(const QUrl &file) {
    if (file.isLocalFile())
        return file.toLocalFile();
    if (file.scheme().isEmpty() && file.host().isEmpty() && QDir::isAbsolutePath(file.path()))
        return file.path();
    return {};
}
