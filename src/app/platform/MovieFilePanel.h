#pragma once

#include "DialogFolders.h"
#include "PendingResult.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The system's open and save dialogs for movie files, as QML shows them: while `open`, a file dialog asks for
// one MPEG-4 or QuickTime movie to bring in, or for the place to save a copy of one, and hands back the file
// chosen (choose) or that the user gave up (cancel). One question at a time.
class MovieFilePanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The store owns the movie file dialogs.")

    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    // Whether the question is where to save (true) or which file to open (false).
    Q_PROPERTY(bool saving READ saving NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY openChanged)
    // The extension a typed name without one gets (saving only).
    Q_PROPERTY(QString defaultSuffix READ defaultSuffix NOTIFY openChanged)
    // Which folder the dialog remembers (DialogFolders::Kind): recordings opened, or copies saved.
    Q_PROPERTY(int kind READ kind NOTIFY openChanged)
    // Where the dialog starts: the folder of the last recording opened or copy saved, else the movies folder.
    Q_PROPERTY(QUrl folder READ folder NOTIFY openChanged)
    // The file the dialog proposes: the name to save under, in `folder`; empty when opening.
    Q_PROPERTY(QUrl proposedFile READ proposedFile NOTIFY openChanged)

public:
    // The one kind of movie a save offers, by the name it proposes.
    struct SaveType {
        QString nameFilter;
        QString suffix;

        bool operator==(const SaveType &) const = default;
    };

    explicit MovieFilePanel(QObject *parent = nullptr);
    // A question still open ends as cancelled.
    ~MovieFilePanel() override;

    bool isOpen() const { return m_answer.isPending(); }
    bool saving() const { return m_saving; }
    QString title() const;
    QStringList nameFilters() const;
    QString defaultSuffix() const;
    int kind() const;
    QUrl folder() const;
    QUrl proposedFile() const;

    // QuickTime for a name ending in ".mov", otherwise MPEG-4.
    static SaveType saveType(const QString &proposedName);
    // The filter of the open dialog: MPEG-4 and QuickTime movies.
    static QString openFilter();

    // Asks for one movie to open: its local path, or nothing when the user cancelled (or another question is
    // already open).
    QCoro::Task<std::optional<QString>> chooseMovie();
    // Asks where to save a movie, proposing `proposedName`: the local path chosen, or nothing.
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString proposedName);

    // The dialog's answer. Anything but a local file counts as cancelled.
    Q_INVOKABLE void choose(const QUrl &file);
    Q_INVOKABLE void cancel();

signals:
    void openChanged();

private:
    QCoro::Task<std::optional<QString>> ask(bool saving, QString proposedName);
    void answer(std::optional<QString> path);

    PendingResult<std::optional<QString>> m_answer;
    bool m_saving = false;
    QString m_proposedName;
};
