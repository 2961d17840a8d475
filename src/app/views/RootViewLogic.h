#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the window shows and allows, decided from the store's state: which of its four faces fills it, the
// texts of the sidebar footer, the workspace bar and the status strip, and the one alert.
class RootViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // What fills the window, in the order the choice is made.
    enum Face { SignIn, PublicDisplay, Recording, Workspace };
    Q_ENUM(Face)

    using QObject::QObject;

    Q_INVOKABLE Face face(bool hasWorkspace, bool publicDisplay, bool recordPage) const;
    // A locked display shows the lobby board for the mode "lobby" and the self check-in for anything else.
    Q_INVOKABLE bool showsLobby(const QString &mode) const;

    // The sidebar's footer, the status strip's icon and its line.
    Q_INVOKABLE QString footerTitle(bool rehearsal) const;
    Q_INVOKABLE QString footerDetail(bool rehearsal) const;
    Q_INVOKABLE QString statusSymbol(bool rehearsal) const;
    Q_INVOKABLE QString statusText(const QString &notice) const;

    // The storage button of the workspace bar.
    Q_INVOKABLE QString storageTitle(int pendingCount) const;
    // The profile button: the portrait's initials and name.
    Q_INVOKABLE QString initials(const QString &firstName, const QString &lastName) const;
    Q_INVOKABLE QString profileName(bool hasWorkspace, const QString &firstName,
                                    const QString &lastName) const;

    // Controls the store would refuse now.
    Q_INVOKABLE bool signOutEnabled(bool isRecording, bool busy, bool syncing) const;
    Q_INVOKABLE bool productionPickerEnabled(bool isRecording, bool busy) const;

    // The alert's message: a locked public display never shows the error itself to the public.
    Q_INVOKABLE QString alertMessage(const QString &error, bool publicDisplay) const;
};
