#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the open and save dialogs start for each kind of file: the folder of the file chosen last time for
// that kind, while it is still a folder, else the kind's own folder (movies for recordings and their copies,
// documents for reports), else where any dialog starts (FileChooser::startFolder). What was chosen is kept in
// a small file of the data folder, so that it holds from one run to the next.
class DialogFolders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // For bindings: where each kind's dialog starts now; changes when a file of that kind is chosen.
    Q_PROPERTY(QUrl recordings READ recordings NOTIFY changed)
    Q_PROPERTY(QUrl copies READ copies NOTIFY changed)
    Q_PROPERTY(QUrl reports READ reports NOTIFY changed)

public:
    enum Kind { Recordings, Copies, Reports };
    Q_ENUM(Kind)

    using QObject::QObject;

    static QString folder(Kind kind);
    // Notes the folder of `file`, a file just chosen for `kind`. Failing to note it loses nothing of the
    // person's: the next dialog starts in the kind's own folder.
    static void remember(Kind kind, const QString &file);
    // The file that keeps the folders.
    static QString storePath();

    QUrl recordings() const { return QUrl::fromLocalFile(folder(Recordings)); }
    QUrl copies() const { return QUrl::fromLocalFile(folder(Copies)); }
    QUrl reports() const { return QUrl::fromLocalFile(folder(Reports)); }

    // For QML: notes the folder of the file a dialog of `kind` chose (a file: address or a bare path).
    Q_INVOKABLE void remember(int kind, const QUrl &file);

signals:
    void changed();
};
