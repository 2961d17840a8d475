#pragma once

#include "JsonRecord.h"

#include <optional>

// How far the service has taken a queued operation; stored as the case name.
enum class Delivery { pending, sending, attention, accepted };

namespace Deliveries {
QString rawValue(Delivery delivery);
std::optional<Delivery> fromRaw(const QString &raw);
} // namespace Deliveries

template <> struct Json::RawText<Delivery> {
    static QString toRaw(Delivery value) { return Deliveries::rawValue(value); }
    static std::optional<Delivery> fromRaw(const QString &text) { return Deliveries::fromRaw(text); }
};
