#pragma once

#include "platform/MountedVolumes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <utility>

// What the window's own file dialog shows besides the folder's entries: the places it can go to at once, the
// folder as a row of the folders that lead to it, what a typed location does, the sentence of a folder with
// nothing to show, the kind of file it lists, and how much of a suggested name is selected for typing over.
class FileDialogLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // One folder on the way to the folder shown: its title and where it is.
    struct Crumb {
        QString title;
        QString path;

        bool operator==(const Crumb &) const = default;
    };

    // A place the dialog offers beside the folder: its title, where it is, its symbol and what else a reader
    // is told ("Read-only"). A place that is the top of a tree of its own (home, the computer, a volume) is
    // where the breadcrumb of a folder inside it starts.
    struct Place {
        QString title;
        QString path;
        QString symbol;
        QString detail;
        bool top = false;

        bool operator==(const Place &) const = default;
    };

    // What is known of a typed path on disk.
    struct PathState {
        bool exists = false;
        bool folder = false;
        bool file = false;
        bool readable = false;
    };

    // What a typed location does: open a folder, pick a file, or nothing, with the sentence that says why.
    struct Location {
        enum class Action { none, openFolder, pickFile };
        Action action = Action::none;
        QString path;
        QString message;

        bool operator==(const Location &) const = default;
    };

    using QObject::QObject;

    // Whether a volume mounted on `root` is a place, as desktops' file choosers decide: a card or a disk
    // mounted below /media or below /run/media/<user>, or a file system mounted inside the home folder (a
    // phone, a share), unless it lies in a hidden folder. Anything else (the system's own mounts, a read-only
    // image a program brings, a disk an administrator put on /mnt) is reached from the computer's top.
    static bool isPlace(const QString &root, const QString &home, const QString &user);
    // Home, the standard folders given (path and symbol, in their order) that are not home itself, the
    // computer's top, then the mounted volumes that are places for `user` (isPlace), by title: a volume that
    // is not ready is left out, as are the kernel's file systems and any that holds the home folder.
    static QList<Place> places(const QString &home, const QString &user,
                               const QList<std::pair<QString, QString>> &standard,
                               const QList<MountedVolumes::Volume> &volumes);
    // The folders from the top of the place `folder` is in (the deepest top place that holds it: "Home", a
    // volume, else "Computer") down to `folder`, which comes last.
    static QList<Crumb> breadcrumb(const QString &folder, const QList<Place> &places);
    // The path a typed location names: "~" is the home folder, a relative path is in `folder`.
    static QString typedPath(const QString &typed, const QString &folder, const QString &home);
    // What typing `typed` does where `folder` is shown; `probe` tells what is at a path. Opening takes only a
    // file of the kinds of `nameFilters`; saving takes any file (it is asked about before it is replaced),
    // and the name of a new one in a folder that is there.
    static Location location(const QString &typed, const QString &folder, const QString &home, bool saving,
                             const QStringList &nameFilters,
                             const std::function<PathState(const QString &)> &probe);
    // Whether `name` is a file of one of the filters' kinds, whatever the letter case.
    static bool matches(const QString &name, const QStringList &nameFilters);
    // The kinds of file listed, in words: "Movies: MP4, M4V, MOV, QuickTime".
    static QString kindText(const QStringList &nameFilters);
    // The sentence shown instead of the list: `state` is the chooser's ("listed", "unreadable", "missing");
    // empty while the folder lists something.
    static QString folderText(const QString &state, int count);

    // For QML: the places with the volumes of MountedVolumes, each {"title", "path", "symbol", "detail",
    // "name"} ("name" is what a screen reader says); the breadcrumb of `folder` among them as {"title",
    // "path"}; a typed location as {"action": "folder", "file" or "", "path", "message"}.
    Q_INVOKABLE QVariantList places(const QVariantList &volumes) const;
    Q_INVOKABLE QVariantList crumbs(const QString &folder, const QVariantList &volumes) const;
    Q_INVOKABLE QVariantMap location(const QString &typed, const QString &folder, bool saving,
                                     const QStringList &nameFilters) const;
    Q_INVOKABLE QString kind(const QStringList &nameFilters) const { return kindText(nameFilters); }
    Q_INVOKABLE QString folderSentence(const QString &state, int count) const {
        return folderText(state, count);
    }
    // What the location field starts with: the folder shown, ready for a name after it.
    Q_INVOKABLE QString folderLocation(const QString &folder) const;
    // The symbol of an entry of the list: a folder's or a file's.
    Q_INVOKABLE QString entrySymbol(bool folder) const;
    // How many characters of a suggested file name are its own, without the extension: what is selected
    // when the dialog opens, so that typing replaces the name and keeps the kind. A name that only has an
    // extension-like start (".profile") is all its own.
    Q_INVOKABLE int nameLength(const QString &name) const;

private:
    static QList<Place> placesHere(const QVariantList &volumes);
};
