#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// When each menu command may be chosen. The menu bar binds its items to these with the store's state; the
// store still refuses what reaches it another way.
class MenuCommands final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Check for Updates…": not while a take is recorded, nor on a locked public display.
    Q_INVOKABLE bool checkForUpdates(bool hasWorkspace, bool publicDisplay, bool isRecording) const;
    // "Open session room" (Ctrl+1): only in an open workspace, not while recording or locked.
    Q_INVOKABLE bool openSessionRoom(bool hasWorkspace, bool publicDisplay, bool isRecording) const;
    // "Record a take" (Ctrl+Shift+R): only with a person selected, not while recording or locked.
    Q_INVOKABLE bool recordTake(bool hasPerson, bool hasWorkspace, bool publicDisplay,
                                bool isRecording) const;
    // "Sync saved work" (Ctrl+Shift+S): in an open workspace that is not locked. It stays available while
    // recording, busy or syncing: the sync itself then returns without doing anything.
    Q_INVOKABLE bool syncSavedWork(bool hasWorkspace, bool publicDisplay) const;
};
