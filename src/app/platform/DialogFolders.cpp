#include "DialogFolders.h"

#include "ChosenFile.h"
#include "FileChooser.h"
#include "Posix.h"
#include "Vault.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// A few paths; anything larger is not a file this class wrote.
constexpr qint64 storeLimit = 65'536;

QString key(DialogFolders::Kind kind) {
    switch (kind) {
    case DialogFolders::Recordings:
        return QStringLiteral("recordings");
    case DialogFolders::Copies:
        return QStringLiteral("copies");
    case DialogFolders::Reports:
        break;
    }
    return QStringLiteral("reports");
}

QJsonObject stored() {
    try {
        return QJsonDocument::fromJson(Posix::readFile(DialogFolders::storePath(), storeLimit)).object();
    } catch (...) {
        // None noted yet, or a file that cannot be read: every kind starts in its own folder.
        return {};
    }
}

} // namespace

QString DialogFolders::storePath() {
    return Vault::storageFolder() + QStringLiteral("/dialog-folders.json");
}

QString DialogFolders::folder(Kind kind) {
    const QString remembered = stored().value(key(kind)).toString();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return FileChooser::startFolder(QStandardPaths::writableLocation(
        kind == Reports ? QStandardPaths::DocumentsLocation : QStandardPaths::MoviesLocation));
}

void DialogFolders::remember(Kind kind, const QString &file) {
    if (file.isEmpty())
        return;
    QJsonObject folders = stored();
    const QString folder = QFileInfo(file).absolutePath();
    if (folders.value(key(kind)).toString() == folder)
        return;
    folders.insert(key(kind), folder);
    try {
        Posix::makePath(Vault::storageFolder());
        Vault::atomicWrite(QJsonDocument(folders).toJson(QJsonDocument::Compact), storePath());
    } catch (...) {
        // A full or read-only disk keeps the earlier folders; the file the person chose is not affected.
    }
}

void DialogFolders::remember(int kind, const QUrl &file) {
    if (kind < Recordings || kind > Reports)
        return;
    remember(Kind(kind), ChosenFile::localPath(file));
    emit changed();
}
