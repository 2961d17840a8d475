#pragma once

#include "NetworkError.h"

// What a failed transfer to ORV reports: a time-out in the system's own words, any other failure as it came.
inline NetworkError transferFailure(const NetworkError &error) {
    if (error.kind() == NetworkError::Kind::timeout)
        return NetworkError(error.kind(), QStringLiteral("The connection to ORV timed out."));
    return error;
}
