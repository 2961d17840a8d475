/*
 * Keeps the state behind a file dialog: the current folder, its listing, the typed or picked name
 * and whether the dialog opens or saves. Navigation methods check their target and pass it to
 * show(), which lists the folder, and then emit changed() themselves. The answer is derived on
 * demand: chosenPath() joins folder and name, canAccept() tests that against the disk, and
 * chosenFile() and replaces() build on both.
 */
#include "FileChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

FileChooser::FileChooser(QObject *parent)
    : QObject(parent) {}

// Falls back from the suggested folder to Documents and then to home, taking the first two only if
// they exist.
QString FileChooser::startFolder(const QString &suggested) {
    if (!suggested.isEmpty() && QFileInfo(suggested).isDir())
        return QDir::cleanPath(QFileInfo(suggested).absoluteFilePath());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

// "Movies (*.mp4 *.mov)" gives two patterns, and a bare "*.pdf" gives itself. Only a bracket at
// the very end counts, so "Report (old) (*.pdf)" gives "*.pdf".
QStringList FileChooser::patterns(const QString &nameFilter) {
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*\\z"));
    const QRegularExpressionMatch match = bracketed.match(nameFilter);
    const QString list = match.hasMatch() ? match.captured(1) : nameFilter;
    return list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void FileChooser::setSaving(bool saving) {
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit changed();
}

void FileChooser::setNameFilters(const QStringList &filters) {
    if (filters == m_nameFilters)
        return;
    m_nameFilters = filters;
    // Lists again under the new filters; before start() there is no folder to list.
    if (!m_folder.isEmpty())
        show(m_folder);
    emit changed();
}

void FileChooser::setDefaultSuffix(const QString &suffix) {
    if (suffix == m_defaultSuffix)
        return;
    m_defaultSuffix = suffix;
    emit changed();
}

void FileChooser::setName(const QString &name) {
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

QString FileChooser::chosenPath() const {
    // The name must be a single entry of this folder, so a slash, "." and ".." give no path.
    if (m_folder.isEmpty() || m_name.trimmed().isEmpty() || m_name.contains(QLatin1Char('/')) ||
        m_name == QLatin1String(".") || m_name == QLatin1String(".."))
        return {};
    QString name = m_name;
    // With the suffix "csv", "notes" becomes "notes.csv" while "notes.txt" stays as typed. Tests
    // on disk see the completed name, so a replacement is noticed under the name really written.
    if (m_saving && !m_defaultSuffix.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + m_defaultSuffix;
    return QDir(m_folder).filePath(name);
}

bool FileChooser::canAccept() const {
    const QString path = chosenPath();
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    // A save may make a new file or replace one, never a folder; an open takes a file that is there.
    return m_saving ? !file.isDir() : file.isFile();
}

QString FileChooser::acceptTitle() const {
    return m_saving ? QStringLiteral("Save") : QStringLiteral("Open");
}

bool FileChooser::canGoUp() const {
    return !m_folder.isEmpty() && !QDir(m_folder).isRoot();
}

void FileChooser::start(const QUrl &folder, const QUrl &file) {
    // A suggested file counts only when saving, and its folder then wins over the folder argument.
    const bool suggestsFile = m_saving && file.isLocalFile() && !file.fileName().isEmpty();
    m_name = suggestsFile ? file.fileName() : QString();
    const QString suggested = suggestsFile           ? QFileInfo(file.toLocalFile()).absolutePath()
                              : folder.isLocalFile() ? folder.toLocalFile()
                                                     : QString();
    show(startFolder(suggested));
    emit changed();
}

void FileChooser::enter(const QString &name) {
    const QString folder = QDir(m_folder).filePath(name);
    if (name.contains(QLatin1Char('/')) || !QFileInfo(folder).isDir())
        return;
    show(QDir::cleanPath(folder));
    emit changed();
}

void FileChooser::up() {
    if (!canGoUp())
        return;
    // The parent comes out right because the folder has no trailing slash: "/a/b" gives "/a", but
    // "/a/b/" would give "/a/b" again.
    show(QFileInfo(m_folder).absolutePath());
    emit changed();
}

void FileChooser::goHome() {
    show(QDir::homePath());
    emit changed();
}

void FileChooser::goTo(const QString &folder) {
    if (!QFileInfo(folder).isDir())
        return;
    show(QDir::cleanPath(folder));
    emit changed();
}

void FileChooser::refresh() {
    show(m_folder);
    emit changed();
}

void FileChooser::pick(const QString &file) {
    const QFileInfo info(file);
    // An open needs an existing file; a save also takes a name that does not exist yet, if its
    // folder does.
    if (!info.isFile() && !(m_saving && !info.exists() && QFileInfo(info.absolutePath()).isDir()))
        return;
    // The name is set after show(), which clears it when an open moves to another folder.
    show(QDir::cleanPath(info.absolutePath()));
    m_name = info.fileName();
    emit changed();
}

// Emits nothing, so each caller emits changed() once its other fields are set too.
void FileChooser::show(const QString &folder) {
    // What was picked in another folder is not in this one; a name typed to save under is kept.
    if (!m_saving && folder != m_folder)
        m_name.clear();
    m_folder = folder;
    // Cleared before the checks, so a folder that fails them does not keep the previous listing.
    m_entries.clear();
    const QFileInfo info(folder);
    // A folder that cannot be listed says so rather than looking empty.
    if (!info.isDir()) {
        m_state = QStringLiteral("missing");
        return;
    }
    // On a folder, read permission allows listing names and execute permission allows reaching the
    // entries.
    if (!info.isReadable() || !info.isExecutable()) {
        m_state = QStringLiteral("unreadable");
        return;
    }
    m_state = QStringLiteral("listed");
    const QDir dir(folder);
    const auto add = [this](const QFileInfoList &found, bool isFolder) {
        for (const QFileInfo &entry : found)
            m_entries.append(QVariantMap{{QStringLiteral("name"), entry.fileName()},
                                         {QStringLiteral("folder"), isFolder}});
    };
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase | QDir::LocaleAware;
    // Folders come first and ignore the name filters, so one can still browse through them.
    add(dir.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot, order), true);
    QStringList globs;
    for (const QString &filter : std::as_const(m_nameFilters))
        globs += patterns(filter);
    // With no filters globs is empty, and all files are listed.
    add(dir.entryInfoList(globs, QDir::Files, order), false);
}

QUrl FileChooser::chosenFile() const {
    return canAccept() ? QUrl::fromLocalFile(chosenPath()) : QUrl();
}

// canAccept() has already ruled out a folder when saving, so whatever exists here would be
// overwritten.
bool FileChooser::replaces() const {
    return m_saving && canAccept() && QFileInfo(chosenPath()).exists();
}
