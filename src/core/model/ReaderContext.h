#pragma once

#include "Person.h"

#include <QString>

#include <optional>

struct Workspace;

// Pins the reader's window to the owner, production, day and person it was opened for; it shows nothing as
// soon as the workspace no longer matches or access has lapsed.
struct ReaderContext {
    QString owner;
    QString production;
    QString date;
    QString person;

    // The person to show now, or none. Never throws.
    std::optional<Person> resolve(const std::optional<Workspace> &workspace, const QString &production,
                                  const QString &date, const std::optional<QString> &person) const;

    bool operator==(const ReaderContext &) const = default;
};
