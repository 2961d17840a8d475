#pragma once

#include "Delivery.h"
#include "JsonRecord.h"

#include <optional>

// One piece of work queued for the service. The change itself is already applied and saved on this device.
struct Operation {
    QString id;
    QString ownerId;
    QString productionId;
    QString auditionId;
    QString kind;
    QString entityId;
    double createdAt = 0;
    Delivery state = Delivery::pending;
    int attempts = 0;
    std::optional<bool> writeStarted;
    std::optional<bool> confirmCheckIn;
    std::optional<bool> autoSync;
    QString message = QStringLiteral("Saved on this device");
    std::optional<QString> serverId;

    Operation() = default;
    // A fresh random id and the clock's time of creation.
    Operation(QString ownerId, QString productionId, QString auditionId, QString kind, QString entityId);

    bool operator==(const Operation &) const = default;
    static const Json::Fields<Operation> &jsonFields();
};

// A long day's queue holds thousands of operations the service accepted, and one changes at a time.
template <> struct Json::ListOf<Operation> { using type = RecordList<Operation>; };
