#pragma once

#include "JsonRecord.h"
#include "RecordingSlate.h"

#include <optional>

// One recording of an audition. Its media id (`encryptedName`) names the sealed files in the vault.
struct Take {
    QString id;
    QString productionId;
    QString auditionId;
    QString talentName;
    QString role;
    int number = 0;
    double duration = 0;
    double capturedAt = 0;
    QString fileName;
    QString encryptedName;
    bool favorite = false;
    bool recovered = false;
    std::optional<QString> downloadReference;
    std::optional<QString> serverId;
    std::optional<RecordingSlate> slate;

    Take() = default;
    // capturedAt is read once from the clock.
    Take(QString id, QString productionId, QString auditionId, QString talentName, QString role, int number,
         double duration, QString fileName, QString encryptedName);

    bool operator==(const Take &) const = default;
    static const Json::Fields<Take> &jsonFields();
};

// Moved as bytes when a list of them grows, as people are.
Q_DECLARE_TYPEINFO(Take, Q_RELOCATABLE_TYPE);

// A long day records thousands of takes, and one changes at a time.
template <> struct Json::ListOf<Take> { using type = RecordList<Take>; };
