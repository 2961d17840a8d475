#pragma once

#include "JsonRecord.h"

#include <QList>
#include <QString>

#include <optional>

// The room state of one person, derived from the person's times and service status.
enum class Arrival { scheduled, waiting, inRoom, done, noShow };

namespace Arrivals {
// The five states in their display order.
const QList<Arrival> &allCases();
QString rawValue(Arrival arrival);
std::optional<Arrival> fromRaw(const QString &raw);
// The kind of the room action offered by the state's main button; none for done and no-show.
std::optional<QString> next(Arrival arrival);
std::optional<QString> actionLabel(Arrival arrival);
} // namespace Arrivals

template <> struct Json::RawText<Arrival> {
    static QString toRaw(Arrival value) { return Arrivals::rawValue(value); }
    static std::optional<Arrival> fromRaw(const QString &text) { return Arrivals::fromRaw(text); }
};
