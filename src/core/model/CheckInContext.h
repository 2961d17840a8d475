#pragma once

#include "PublicDisplay.h"
#include "SessionDay.h"

#include <QString>

#include <optional>

struct Workspace;

// What a check-in sheet (scan or reminder) was opened for. The sheet re-validates it while it stays open, so
// that a sign-out, another day or an unlocked display ends it.
struct CheckInContext {
    QString owner;
    QString production;
    QString date;
    std::optional<PublicDisplay> publicDisplay;

    CheckInContext(const Workspace &workspace, QString production, QString date);

    // The prepared day to check in against. Throws DudidirError::changed when the workspace, production, date
    // or display moved on, or what the access check throws.
    SessionDay validate(const std::optional<Workspace> &workspace, const QString &production,
                        const QString &date) const;

    bool operator==(const CheckInContext &) const = default;
};
