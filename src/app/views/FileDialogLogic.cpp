/*
 * Works out what a file dialog shows around its file list: the places to start from, the
 * breadcrumb of the current folder, what a typed location leads to and the texts about file kinds
 * and empty folders. The static functions take the home folder, the user, the volumes and a file
 * probe as arguments, while the overloads for QML fetch those from the system and turn the results
 * into maps. breadcrumb() builds on the list from places(): the entries marked as top are the
 * points a trail can begin at. Paths are cleaned before they are compared, which the prefix tests
 * rely on.
 */
#include "FileDialogLogic.h"

#include "platform/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString computerTitle = QStringLiteral("Computer");
const QString topFolder = QStringLiteral("/");

// Whether `path` is `folder` or lies below it (both clean).
bool inside(const QString &path, const QString &folder) {
    // The root already ends in a slash; adding another would make "//", which no clean path starts
    // with.
    if (folder == topFolder)
        return path.startsWith(topFolder);
    // The added slash keeps "/media/card2" from counting as inside "/media/card".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// File systems of the kernel: nothing a person keeps files on, wherever they are mounted.
bool kernelFileSystem(const QString &type) {
    static const QSet<QString> kernelTypes{
        QStringLiteral("autofs"),   QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),
        QStringLiteral("cgroup"),   QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),  QStringLiteral("devpts"),      QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"), QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),   QStringLiteral("nsfs"),        QStringLiteral("proc"),
        QStringLiteral("pstore"),   QStringLiteral("rpc_pipefs"),  QStringLiteral("securityfs"),
        QStringLiteral("sysfs"),    QStringLiteral("tracefs")};
    return kernelTypes.contains(type);
}

// Expects the extension in lower case, as kindText() passes it: "mov" becomes "MOV", "qt" becomes
// "QuickTime".
QString extensionWord(const QString &extension) {
    if (extension == QLatin1String("qt"))
        return QStringLiteral("QuickTime");
    return extension.toUpper();
}

} // namespace

bool FileDialogLogic::isPlace(const QString &root, const QString &home, const QString &user) {
    const QString folder = QDir::cleanPath(root);
    // A folder inside a hidden one is a program's own (a container's layers below ~/.local, say).
    if (folder.contains(QLatin1String("/.")))
        return false;
    const QString homeFolder = QDir::cleanPath(home);
    // Strictly below: "/media/card" passes, "/media" itself does not. A home folder of "/" is
    // ruled out, so it cannot make every mount a place.
    const auto below = [&folder](const QString &top) {
        return top != topFolder && folder.startsWith(top + QLatin1Char('/'));
    };
    // Under "/run/media" only this user's own folder counts, so a card mounted for another user is
    // not offered from there. With no user name known, that branch is left out.
    return below(QStringLiteral("/media")) ||
           (!user.isEmpty() && below(QStringLiteral("/run/media/") + user)) || below(homeFolder);
}

QList<FileDialogLogic::Place> FileDialogLogic::places(const QString &home, const QString &user,
                                                      const QList<std::pair<QString, QString>> &standard,
                                                      const QList<MountedVolumes::Volume> &volumes) {
    const QString homeFolder = QDir::cleanPath(home);
    // Home comes first, and its position matters beyond the display: breadcrumb() prefers the
    // earlier of two tops on one folder. The standard folders below are not tops, so a trail
    // through Documents still begins at Home.
    QList<Place> shown{{QStringLiteral("Home"), homeFolder, QStringLiteral("house"), {}, true}};
    QSet<QString> seen{homeFolder};
    for (const auto &[path, symbol] : standard) {
        const QString folder = QDir::cleanPath(path);
        // Drops a standard folder that is the home folder itself or repeats an earlier one, so
        // each folder is listed once.
        if (path.isEmpty() || seen.contains(folder))
            continue;
        seen.insert(folder);
        shown.append({QFileInfo(folder).fileName(), folder, symbol, {}, false});
    }
    shown.append({computerTitle, topFolder, QStringLiteral("desktopcomputer"), {}, true});

    // One place per folder: where two file systems are mounted on one folder, the later one is what it shows.
    QList<Place> drives;
    for (const MountedVolumes::Volume &volume : volumes) {
        const QString root = QDir::cleanPath(volume.root);
        // A volume that holds the home folder, such as one mounted on "/" or "/home", is left out
        // here; Home and Computer already lead into it.
        if (!volume.ready || inside(homeFolder, root) || kernelFileSystem(volume.fileSystem) ||
            !isPlace(root, homeFolder, user))
            continue;
        const Place drive{volume.label.isEmpty() ? QFileInfo(root).fileName() : volume.label, root,
                          QStringLiteral("externaldrive"),
                          volume.readOnly ? QStringLiteral("Read-only") : QString(), true};
        const auto same = std::find_if(drives.begin(), drives.end(),
                                       [&root](const Place &place) { return place.path == root; });
        // The later mount takes over the entry of the earlier one, with its own label and
        // read-only mark.
        if (same != drives.end())
            *same = drive;
        else
            drives.append(drive);
    }
    // Sorted by title without regard to case, in the order of the user's locale. Equal titles,
    // such as two cards with the same label, are ordered by path; no two drives share a path here,
    // so the result does not depend on the order of the mounts.
    std::sort(drives.begin(), drives.end(), [](const Place &a, const Place &b) {
        const int order = QString::localeAwareCompare(a.title.toCaseFolded(), b.title.toCaseFolded());
        return order != 0 ? order < 0 : a.path < b.path;
    });
    return shown + drives;
}

QList<FileDialogLogic::Crumb> FileDialogLogic::breadcrumb(const QString &folder, const QList<Place> &places) {
    const QString shown = QDir::cleanPath(folder);
    // The deepest top that holds the folder; of two on one folder, the first (home before the computer).
    const Place *deepest = nullptr;
    for (const Place &place : places) {
        // The strict comparison keeps the first of two equal paths. For "/home/me/clips", Home at
        // "/home/me" wins over Computer at "/" because its path is longer.
        if (place.top && inside(shown, place.path) && (!deepest || place.path.size() > deepest->path.size()))
            deepest = &place;
    }
    const Crumb top = deepest ? Crumb{deepest->title, deepest->path} : Crumb{computerTitle, topFolder};
    QList<Crumb> crumbs{top};
    // Only the part below the top becomes further crumbs: "/media/card/DCIM/100" under
    // "/media/card" leaves "/DCIM/100", so the trail is the card, DCIM and 100. Under the root
    // nothing needs cutting, since the split skips the empty part before the first slash.
    const QString below = top.path == topFolder ? shown : shown.mid(top.path.size());
    QString path = top.path;
    for (const QString &name : below.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The first step from the root must not add a second slash; each crumb carries the full
        // path up to its own name.
        path = path.endsWith(QLatin1Char('/')) ? path + name : path + QLatin1Char('/') + name;
        crumbs.append({name, path});
    }
    return crumbs;
}

QString FileDialogLogic::typedPath(const QString &typed, const QString &folder, const QString &home) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    QString path;
    // Only a lone "~" or a leading "~/" stands for home; "~name" falls through and is taken as a
    // name in the current folder. mid(1) keeps the slash after the tilde.
    if (text == QLatin1String("~"))
        path = home;
    else if (text.startsWith(QLatin1String("~/")))
        path = home + text.mid(1);
    else if (QDir::isAbsolutePath(text))
        path = text;
    else
        path = folder + QLatin1Char('/') + text;
    // Resolves ".." and drops a trailing slash, which is why location() looks for that slash in
    // the typed text and not in the path.
    return QDir::cleanPath(path);
}

FileDialogLogic::Location FileDialogLogic::location(const QString &typed, const QString &folder,
                                                    const QString &home, bool saving,
                                                    const QStringList &nameFilters,
                                                    const std::function<PathState(const QString &)> &probe) {
    const QString path = typedPath(typed, folder, home);
    if (path.isEmpty())
        return {};
    // The checks run from existence through readability to kind, so each message names the first
    // obstacle met. Disk access goes through the probe alone, which leaves the decision itself
    // independent of real files.
    const PathState state = probe(path);
    const QString quoted = QStringLiteral("\u201C") + path + QStringLiteral("\u201D");
    if (!state.exists) {
        // A save names the file it makes: the folder it goes in must be there. A path that ends in "/" names
        // a folder, which a save does not make.
        if (saving && !typed.trimmed().endsWith(QLatin1Char('/'))) {
            // Typing "out.mov" in "/clips" while saving probes "/clips": when that is a readable
            // folder, the new file is accepted although nothing exists at its path yet.
            const PathState in = probe(QFileInfo(path).path());
            if (in.exists && in.folder && in.readable)
                return {Location::Action::pickFile, path, {}};
        }
        return {Location::Action::none, path,
                QStringLiteral("There is no folder or file at ") + quoted + '.'};
    }
    if (!state.readable)
        return {Location::Action::none, path, quoted + QStringLiteral(" cannot be read.")};
    if (state.folder)
        return {Location::Action::openFolder, path, {}};
    if (!state.file)
        return {Location::Action::none, path, quoted + QStringLiteral(" is not a folder or a file.")};
    const QString name = QFileInfo(path).fileName();
    // The filters bind only when opening. A save may pick an existing file whatever its extension.
    if (!saving && !matches(name, nameFilters))
        return {Location::Action::none, path,
                QStringLiteral("\u201C") + name + QStringLiteral("\u201D is not a file this dialog opens (") +
                    kindText(nameFilters) + QStringLiteral(").")};
    return {Location::Action::pickFile, path, {}};
}

// One matching pattern in any filter is enough, and no filters at all let every name through. The
// wildcard has to cover the whole name in either case: "*.mov" takes "CLIP.MOV" but not
// "clip.mov.txt".
bool FileDialogLogic::matches(const QString &name, const QStringList &nameFilters) {
    if (nameFilters.isEmpty())
        return true;
    for (const QString &filter : nameFilters) {
        for (const QString &pattern : FileChooser::patterns(filter)) {
            const QRegularExpression glob = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
            if (glob.match(name).hasMatch())
                return true;
        }
    }
    return false;
}

QString FileDialogLogic::kindText(const QStringList &nameFilters) {
    QStringList kinds;
    for (const QString &filter : nameFilters) {
        // Splits at the last bracket, so one within the name stays there: "Video (raw) (*.mp4
        // *.mov)" becomes "Video (raw): MP4, MOV". Without a bracket the name stays empty and only
        // the extensions are listed.
        const qsizetype bracket = filter.lastIndexOf(QLatin1String(" ("));
        const QString name = (bracket > 0 ? filter.left(bracket) : QString()).trimmed();
        QStringList words;
        for (const QString &pattern : FileChooser::patterns(filter)) {
            // Patterns without a plain extension, such as "*", add no word. A filter made only of
            // those shows its name alone.
            if (!pattern.startsWith(QLatin1String("*.")))
                continue;
            const QString word = extensionWord(pattern.mid(2).toLower());
            // Compared after the change of case, so "*.mov" and "*.MOV" give one word.
            if (!words.contains(word))
                words.append(word);
        }
        const QString listed = words.join(QStringLiteral(", "));
        kinds.append(name.isEmpty()     ? listed
                     : listed.isEmpty() ? name
                                        : name + QStringLiteral(": ") + listed);
    }
    return kinds.join(QStringLiteral("; "));
}

// The state is looked at before the count, so a missing folder is not described as an empty one.
// An empty result means there is nothing to say.
QString FileDialogLogic::folderText(const QString &state, int count) {
    if (state == QLatin1String("missing"))
        return QStringLiteral("This folder is no longer there. The disk it was on may have been removed.");
    if (state == QLatin1String("unreadable"))
        return QStringLiteral("This folder cannot be read. You may not have permission to open it.");
    if (count == 0)
        return QStringLiteral("This folder holds no folders and no files of this kind.");
    return {};
}

QList<FileDialogLogic::Place> FileDialogLogic::placesHere(const QVariantList &volumes) {
    static const QList<std::pair<QStandardPaths::StandardLocation, QString>> standard{
        {QStandardPaths::DesktopLocation, QStringLiteral("display.2")},
        {QStandardPaths::DocumentsLocation, QStringLiteral("doc.text")},
        {QStandardPaths::DownloadLocation, QStringLiteral("arrow.down.circle")},
        {QStandardPaths::MoviesLocation, QStringLiteral("film")},
        {QStandardPaths::PicturesLocation, QStringLiteral("photo")}};
    QList<std::pair<QString, QString>> folders;
    for (const auto &[location, symbol] : standard) {
        const QString path = QStandardPaths::writableLocation(location);
        // The system may name a folder that was never created, so only those present on disk are
        // offered.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            folders.append({path, symbol});
    }
    // The name udisks gives the folder of a card it mounts for this user.
    const passwd *account = ::getpwuid(::geteuid());
    const QString user = account ? QFile::decodeName(account->pw_name) : qEnvironmentVariable("USER");
    return places(QDir::homePath(), user, folders, MountedVolumes::fromVariant(volumes));
}

QVariantList FileDialogLogic::places(const QVariantList &volumes) const {
    QVariantList shown;
    for (const Place &place : placesHere(volumes))
        shown.append(
            QVariantMap{{QStringLiteral("title"), place.title},
                        {QStringLiteral("path"), place.path},
                        {QStringLiteral("symbol"), place.symbol},
                        {QStringLiteral("detail"), place.detail},
                        {QStringLiteral("text"),
                         place.detail.isEmpty() ? place.title
                                                : place.title + QStringLiteral(" \u00B7 ") + place.detail}});
    return shown;
}

QVariantList FileDialogLogic::crumbs(const QString &folder, const QVariantList &volumes) const {
    QVariantList shown;
    // The places are worked out anew on each call, so a trail starts at a drive only while the
    // given volumes include it.
    for (const Crumb &crumb : breadcrumb(folder, placesHere(volumes)))
        shown.append(
            QVariantMap{{QStringLiteral("title"), crumb.title}, {QStringLiteral("path"), crumb.path}});
    return shown;
}

QVariantMap FileDialogLogic::location(const QString &typed, const QString &folder, bool saving,
                                      const QStringList &nameFilters) const {
    const Location found =
        location(typed, folder, QDir::homePath(), saving, nameFilters, [](const QString &path) {
            const QFileInfo info(path);
            // A folder also needs execute permission: without it its names could be listed but the
            // entries not reached. QFileInfo follows symbolic links, so a link to a folder counts
            // as a folder and a broken link as not existing.
            return PathState{info.exists(), info.isDir(), info.isFile(),
                             info.isReadable() && (!info.isDir() || info.isExecutable())};
        });
    // QML gets the action as a word, with an empty text when there is nothing to open or pick.
    const QString action = found.action == Location::Action::openFolder ? QStringLiteral("folder")
                           : found.action == Location::Action::pickFile ? QStringLiteral("file")
                                                                        : QString();
    return {{QStringLiteral("action"), action},
            {QStringLiteral("path"), found.path},
            {QStringLiteral("message"), found.message}};
}

QString FileDialogLogic::folderLocation(const QString &folder) const {
    // The root already ends in a slash and stays "/". With the slash in place a name can be typed
    // straight after the folder.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString FileDialogLogic::entrySymbol(bool folder) const {
    return folder ? QStringLiteral("folder") : QStringLiteral("doc");
}

int FileDialogLogic::nameLength(const QString &name) const {
    // Gives the length of the name before its last dot: 4 for "clip.mov", 5 for "a.tar.gz". A dot
    // at the very start does not count, so ".profile" gives its full 8, as does a name of that
    // length without a dot.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return int(dot > 0 ? dot : name.size());
}
