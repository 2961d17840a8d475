#pragma once

#include <QString>
#include <QUrl>

// The local file a file dialog chose. Qt Quick's own dialogs hand back a file: address for a file picked from
// the list, but the bare absolute path, without a scheme, for a name typed into their name field; both name a
// file on this machine. Anything else (another scheme, a relative path, nothing) names none.
namespace ChosenFile {

// The file's local path; empty when the address names no local file.
QString localPath(const QUrl &file);

} // namespace ChosenFile
