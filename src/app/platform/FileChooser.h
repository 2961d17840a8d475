#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The application's own file dialog, for desktops that have none (DesktopDialogs): the folder it shows, the
// folders and the files of the wanted kind in it, and the name the user typed or picked. A save takes any
// name that can be a file in the folder; an open takes an existing file. The dialog starts in a folder that
// exists, so that what it suggests can be saved at once.
class FileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool saving READ saving WRITE setSaving NOTIFY changed)
    // As the dialogs name them: "Comma-separated values (*.csv)"; the patterns in brackets choose the files.
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY changed)
    // The extension a saved name without one gets.
    Q_PROPERTY(QString defaultSuffix READ defaultSuffix WRITE setDefaultSuffix NOTIFY changed)
    Q_PROPERTY(QString folder READ folder NOTIFY changed)
    // What the folder holds: {"name", "folder": whether it is a folder}, folders first, each in name order.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    // Whether the folder could be listed: "listed", "unreadable" (no permission) or "missing" (gone, as a
    // folder on a card taken out is).
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY changed)
    Q_PROPERTY(QString acceptTitle READ acceptTitle NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)

public:
    explicit FileChooser(QObject *parent = nullptr);

    // Where a dialog starts: `suggested` when it is a folder, else the documents folder when there is one,
    // else the home folder.
    static QString startFolder(const QString &suggested);
    // The file patterns of a filter: "Movies (*.mp4 *.mov)" gives "*.mp4" and "*.mov".
    static QStringList patterns(const QString &nameFilter);

    bool saving() const { return m_saving; }
    void setSaving(bool saving);
    QStringList nameFilters() const { return m_nameFilters; }
    void setNameFilters(const QStringList &filters);
    QString defaultSuffix() const { return m_defaultSuffix; }
    void setDefaultSuffix(const QString &suffix);
    QString folder() const { return m_folder; }
    QVariantList entries() const { return m_entries; }
    QString state() const { return m_state; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool canAccept() const;
    QString acceptTitle() const;
    bool canGoUp() const;

    // Shows the folder of the file suggested to save as, or `folder` without one, as far as startFolder()
    // allows; a save suggests the file's name.
    Q_INVOKABLE void start(const QUrl &folder, const QUrl &file);
    // Goes into the folder `name` of the one shown, or to the folder above, or home.
    Q_INVOKABLE void enter(const QString &name);
    Q_INVOKABLE void up();
    Q_INVOKABLE void goHome();
    // Goes to `folder` when it is one (a folder on the way to the one shown).
    Q_INVOKABLE void goTo(const QString &folder);
    // Shows the folder of `file` with its name picked, as a click on it in the list does; to save, also a
    // file that is not there yet, in a folder that is.
    Q_INVOKABLE void pick(const QString &file);
    // Lists the folder again.
    Q_INVOKABLE void refresh();
    // The file chosen: the typed name in the folder shown, with the default extension when it has none; empty
    // while nothing can be accepted.
    Q_INVOKABLE QUrl chosenFile() const;
    // Whether saving would replace a file that exists.
    Q_INVOKABLE bool replaces() const;

signals:
    void changed();

private:
    void show(const QString &folder);
    QString chosenPath() const;

    bool m_saving = false;
    QStringList m_nameFilters;
    QString m_defaultSuffix;
    QString m_folder;
    QVariantList m_entries;
    QString m_state;
    QString m_name;
};
