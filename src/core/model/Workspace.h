#pragma once

#include "Evaluation.h"
#include "JsonRecord.h"
#include "Operation.h"
#include "Production.h"
#include "Profile.h"
#include "PublicDisplay.h"
#include "SessionDay.h"
#include "Take.h"

#include <optional>

// Everything one signed-in owner has on this machine. A plain value: the store changes it only through the
// workspace rules and hands the whole value to the vault after every change.
struct Workspace
{
    int version = 1;
    QString ownerId;
    double verifiedAt = 0;
    double lastOpenedAt = 0;
    bool rehearsal = false;
    Profile profile;
    std::optional<Profile> profileDraft;
    std::optional<PublicDisplay> publicDisplay;
    std::optional<bool> accessRevoked;
    QList<Production> productions;
    QList<SessionDay> days;
    QList<Evaluation> evaluations;
    QList<Take> takes;
    QList<Operation> operations;

    Workspace() = default;
    Workspace(QString ownerId, bool rehearsal, double now);

    // Operations cut off in the middle of a delivery go back to pending, so that staff verify with the service
    // before retrying them.
    void recoverQueue();

    bool operator==(const Workspace &) const = default;
    static const Json::Fields<Workspace> &jsonFields();
};
