#pragma once

#include "FileDescriptor.h"

#include <QLocalServer>
#include <QObject>
#include <QString>

// One program per person's data: the first start holds it and answers every later start, which asks the
// first to bring its window to the front and then ends, as desktop applications do. Held by a lock in the
// runtime folder that the kernel lets go of when the holder ends however it ends, so a crashed program never
// keeps the next start out; its socket beside the lock is where later starts knock.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    // For the data folder this process uses (that of its vaults).
    explicit SingleInstance(QObject *parent = nullptr);
    // For the place `key` names: the lock is `key` + ".lock", the socket `key` + ".socket".
    SingleInstance(const QString &key, QObject *parent);

    // True when this process is now the one that holds the data, and answers later starts. False when
    // another program holds it; that one has been asked to show its window, as far as it could be reached.
    bool claim();

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    QString m_lockPath;
    QString m_socketPath;
    FileDescriptor m_lock;
    QLocalServer m_server;
};
