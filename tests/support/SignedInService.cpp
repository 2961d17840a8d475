/*
 * Signs a client in without a login exchange by handing it tokens and an owner directly, and lets
 * tests script and inspect the fake service behind it.
 */
#include "SignedInService.h"

#include "MemorySecrets.h"
#include "Secrets.h"
#include "WorkspaceFixture.h"

SignedInService::SignedInService()
    : secrets(std::make_shared<MemorySecrets>()) {
    // The backend goes in before the tokens, so the refresh token lands in memory and not in
    // another keyring.
    Secrets::setBackend(secrets);
    api.acceptTokens(QJsonObject{{"token", "token-1"}, {"refreshToken", "refresh-1"}});
    api.setOwnerId(WorkspaceFixture::owner);
}

SignedInService::~SignedInService() {
    Secrets::setBackend(nullptr);
}

void SignedInService::audition(const QJsonObject &audition, bool wrapped) {
    // An id of "a1" answers /api/auditions/a1; an id that is not a string reads as empty.
    const QString path = QStringLiteral("/api/auditions/") + audition.value(QLatin1String("id")).toString();
    service.on("GET", path,
               FakeDudidirService::json(200, wrapped ? QJsonObject{{"data", audition}} : audition));
}

QList<FakeDudidirService::Request> SignedInService::writes() const {
    QList<FakeDudidirService::Request> found;
    for (const FakeDudidirService::Request &request : service.requests()) {
        if (request.method != "GET")
            found.append(request);
    }
    return found;
}
