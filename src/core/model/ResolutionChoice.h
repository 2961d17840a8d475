#pragma once

#include <QString>

// An evaluation on the service that an interrupted write may have created, offered for the staff to match.
// Never stored.
struct ResolutionChoice {
    QString id;
    QString createdAt;
};
