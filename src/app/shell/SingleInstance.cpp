#include "SingleInstance.h"

#include "Posix.h"
#include "Vault.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace {

// What a later start sends; the holder needs nothing more to know.
const QByteArray activate = QByteArrayLiteral("activate\n");

// The same data folder, the same program: named after the folder, so that each person (and each test's own
// data folder) has a program of its own.
QString keyOfDataFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return folder + QStringLiteral("/orv-voridez-") + Vault::hash(Vault::storageFolder()).left(16);
}

} // namespace

SingleInstance::SingleInstance(QObject *parent)
    : SingleInstance(keyOfDataFolder(), parent) {}

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_lockPath(key + QStringLiteral(".lock"))
    , m_socketPath(key + QStringLiteral(".socket")) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *knock = m_server.nextPendingConnection()) {
            connect(knock, &QLocalSocket::disconnected, knock, &QObject::deleteLater);
            connect(knock, &QLocalSocket::readyRead, this, [this, knock] {
                if (knock->readAll().contains('\n'))
                    emit activationRequested();
                knock->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::claim() {
    m_lock = FileDescriptor(Posix::open(m_lockPath, O_RDWR | O_CREAT, 0600));
    // Without a runtime folder to lock in there is no telling; this start goes ahead on its own.
    if (!m_lock.isOpen())
        return true;
    int locked;
    do
        locked = ::flock(m_lock.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        // A socket a crashed holder left behind is only a name now.
        QLocalServer::removeServer(m_socketPath);
        m_server.listen(m_socketPath);
        return true;
    }
    m_lock.close();

    // The holder listens from the moment it holds the lock, a moment after; it is given a few seconds.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(activate);
            socket.waitForBytesWritten(int(deadline.remainingTime()));
            socket.waitForDisconnected(int(deadline.remainingTime()));
            return false;
        }
        QThread::msleep(50);
    }
    return false;
}
