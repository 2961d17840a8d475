#pragma once

#include "JsonRecord.h"

#include <QMap>

#include <optional>

// The signed-in staff member's own profile.
struct Profile {
    std::optional<QByteArray> photoData;
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString alternatePhone;
    QString department;
    QString position;
    QString emergencyContactName;
    QString emergencyContactPhone;
    QString emergencyContactEmail;
    QString emergencyContactRelation;

    // First and last name joined by a space, spaces and tabs removed from both ends.
    QString name() const;
    // Validates this edited profile against `previous` and returns the editable fields whose value changed,
    // trimmed. Throws DudidirError::invalid with the user's sentence.
    QMap<QString, QString> changes(const Profile &previous) const;

    // The fields an edit may change, in the order they are checked.
    static const QStringList &editableKeys();

    bool operator==(const Profile &) const = default;
    static const Json::Fields<Profile> &jsonFields();
};
