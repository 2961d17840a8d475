/*
 * Converts delivery states to their stored texts and back; fromRaw compares against rawValue, so
 * each text is spelled once.
 */
#include "Delivery.h"

namespace Deliveries {

QString rawValue(Delivery delivery) {
    switch (delivery) {
    case Delivery::pending:
        return QStringLiteral("pending");
    case Delivery::sending:
        return QStringLiteral("sending");
    case Delivery::attention:
        return QStringLiteral("attention");
    case Delivery::accepted:
        return QStringLiteral("accepted");
    }
    return {};
}

std::optional<Delivery> fromRaw(const QString &raw) {
    // A new state must be added here as well, or its stored text would read back as none.
    for (Delivery delivery :
         {Delivery::pending, Delivery::sending, Delivery::attention, Delivery::accepted}) {
        if (rawValue(delivery) == raw)
            return delivery;
    }
    return std::nullopt;
}

} // namespace Deliveries
