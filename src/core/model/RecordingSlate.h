#pragma once

#include "JsonRecord.h"

#include <optional>

// What the intro and closing slate cards of a take print.
struct RecordingSlate {
    QString production;
    QString organization;
    QString location;
    QString date;
    std::optional<QByteArray> organizationLogo;

    RecordingSlate() = default;
    RecordingSlate(QString production, QString organization, QString location, QString date,
                   std::optional<QByteArray> organizationLogo);

    bool operator==(const RecordingSlate &) const = default;
    static const Json::Fields<RecordingSlate> &jsonFields();
};
