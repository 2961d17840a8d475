#pragma once

#include "DudidirAPI.h"
#include "FakeDudidirService.h"
#include "LoopbackTransport.h"

#include <QJsonObject>
#include <QList>

#include <memory>

class MemorySecrets;

// A client signed in to a fresh fake service, for the tests of calls that need a session: the access token
// "token-1" (refresh token "refresh-1" in an in-memory keyring) and WorkspaceFixture::owner as the owner.
class SignedInService {
public:
    SignedInService();
    ~SignedInService();
    SignedInService(const SignedInService &) = delete;
    SignedInService &operator=(const SignedInService &) = delete;

    // Answers GET "/auditions/" + the object's "id" with the object, wrapped in {"data": ...} when asked.
    void audition(const QJsonObject &audition, bool wrapped = false);
    // Every request the service received except GET, oldest first.
    QList<FakeDudidirService::Request> writes() const;

    std::shared_ptr<MemorySecrets> secrets;
    FakeDudidirService service;
    LoopbackTransport network{service};
    DudidirAPI api{&network};
};
