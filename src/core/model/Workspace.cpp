#include "Workspace.h"

Workspace::Workspace(QString ownerId, bool rehearsal, double now)
    : ownerId(std::move(ownerId))
    , verifiedAt(now)
    , lastOpenedAt(now)
    , rehearsal(rehearsal)
{
}

void Workspace::recoverQueue()
{
    for (Operation &operation : operations) {
        if (operation.state != Delivery::sending)
            continue;
        operation.state = Delivery::pending;
        operation.message = QStringLiteral("Interrupted \u00B7 verify with ORV before retrying");
    }
}

const Json::Fields<Workspace> &Workspace::jsonFields()
{
    static const Json::Fields<Workspace> fields{
        Json::field<&Workspace::version>("version"),
        Json::field<&Workspace::ownerId>("ownerId"),
        Json::field<&Workspace::verifiedAt>("verifiedAt"),
        Json::field<&Workspace::lastOpenedAt>("lastOpenedAt"),
        Json::field<&Workspace::rehearsal>("rehearsal"),
        Json::field<&Workspace::profile>("profile"),
        Json::field<&Workspace::profileDraft>("profileDraft"),
        Json::field<&Workspace::publicDisplay>("publicDisplay"),
        Json::field<&Workspace::accessRevoked>("accessRevoked"),
        Json::field<&Workspace::productions>("productions"),
        Json::field<&Workspace::days>("days"),
        Json::field<&Workspace::evaluations>("evaluations"),
        Json::field<&Workspace::takes>("takes"),
        Json::field<&Workspace::operations>("operations"),
    };
    return fields;
}
