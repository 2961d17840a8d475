#pragma once

#include "JsonRecord.h"

// The public screen (lobby board or self check-in kiosk) the machine is locked into.
struct PublicDisplay {
    QString mode;
    QString productionId;
    QString date;

    PublicDisplay() = default;
    PublicDisplay(QString mode, QString productionId, QString date);

    bool operator==(const PublicDisplay &) const = default;
    static const Json::Fields<PublicDisplay> &jsonFields();
};
