#pragma once

#include "OwnerAuthentication.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class OwnerPasswordPrompt;

// The device owner's password, asked in the application's own dialog and checked by PAM for the user running
// the application. The check runs on a worker thread: PAM modules block, and wait on purpose after a wrong
// password.
class PamOwnerAuthentication final : public OwnerAuthentication {
public:
    // The application's PAM service, installed with the application.
    static inline const QString ownService = QStringLiteral("orv-voridez");
    // Where the system's PAM looks for service files.
    static const QStringList systemFolders;

    // Asks through `prompt` and checks with the PAM service `service` (serviceName() when empty).
    explicit PamOwnerAuthentication(OwnerPasswordPrompt &prompt, QString service = {});

    // The application's own service when one of `folders` holds its file, else PAM's own default service
    // "other", which the system uses for every application without a file of its own.
    static QString serviceName(const QStringList &folders = systemFolders);
    // The login name of the user running the application; empty when the system does not know it.
    static QString currentUser();
    // One PAM conversation: `password` answers every hidden prompt, then the user's account must be in good
    // standing. Blocks; true only when both succeeded.
    static bool check(const QString &service, const QString &user, QByteArray password);

    const QString &service() const { return m_service; }

    // PAM can be started with the service for the current user.
    bool isAvailable() override;
    QCoro::Task<bool> authenticate(QString reason) override;

private:
    OwnerPasswordPrompt &m_prompt;
    QString m_service;
};
