#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the window's own file dialog shows besides the folder's entries: the folder as a row of the folders
// that lead to it, the sentence of a folder with nothing to show, and how much of a suggested name is
// selected for typing over.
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

    using QObject::QObject;

    // The folders from the home folder ("Home") or, outside it, from the top of the file system ("Computer")
    // down to `folder`, which comes last.
    static QList<Crumb> breadcrumb(const QString &folder, const QString &home);
    // For QML: {"title", "path"} of each folder on the way to `folder` from the user's home.
    Q_INVOKABLE QVariantList crumbs(const QString &folder) const;
    // How many characters of a suggested file name are its own, without the extension: what is selected
    // when the dialog opens, so that typing replaces the name and keeps the kind. A name that only has an
    // extension-like start (".profile") is all its own.
    Q_INVOKABLE int nameLength(const QString &name) const;
    Q_INVOKABLE QString emptyText() const;
};
