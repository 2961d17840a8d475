/*
 * Holds one production as a plain value, compared member by member.
 */
#pragma once

#include "JsonRecord.h"

#include <optional>

// A production the signed-in account may see.
struct Production {
    QString id;
    QString name;
    QString organization;
    bool canEdit = false;
    // Unset is distinct from an empty array, and operator== tells them apart.
    std::optional<QByteArray> organizationLogo;

    Production() = default;
    Production(QString id, QString name, QString organization, bool canEdit);

    bool operator==(const Production &) const = default;
    static const Json::Fields<Production> &jsonFields();
};
