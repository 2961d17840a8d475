/*
 * Maps each arrival state to its text and to the room action it offers. rawValue holds the texts,
 * and fromRaw searches them by way of allCases, so reading and writing share one spelling. next
 * and actionLabel belong together: a state has both an action kind and a label, or neither.
 */
#include "Arrival.h"

namespace Arrivals {

const QList<Arrival> &allCases() {
    // A state left out of this list would still be written by rawValue but never recognised by
    // fromRaw.
    static const QList<Arrival> cases{Arrival::scheduled, Arrival::waiting, Arrival::inRoom, Arrival::done,
                                      Arrival::noShow};
    return cases;
}

QString rawValue(Arrival arrival) {
    switch (arrival) {
    case Arrival::scheduled:
        return QStringLiteral("Scheduled");
    case Arrival::waiting:
        return QStringLiteral("Checked in");
    case Arrival::inRoom:
        return QStringLiteral("In room");
    case Arrival::done:
        return QStringLiteral("Done");
    case Arrival::noShow:
        return QStringLiteral("No-show");
    }
    return {};
}

std::optional<Arrival> fromRaw(const QString &raw) {
    for (Arrival arrival : allCases()) {
        // The match is exact, including case: "Checked in" gives waiting, "checked in" gives none.
        if (rawValue(arrival) == raw)
            return arrival;
    }
    return std::nullopt;
}

std::optional<QString> next(Arrival arrival) {
    switch (arrival) {
    case Arrival::scheduled:
        return QStringLiteral("checkIn");
    case Arrival::waiting:
        return QStringLiteral("start");
    case Arrival::inRoom:
        return QStringLiteral("done");
    case Arrival::done:
    case Arrival::noShow:
        break;
    }
    return std::nullopt;
}

std::optional<QString> actionLabel(Arrival arrival) {
    switch (arrival) {
    case Arrival::scheduled:
        return QStringLiteral("Check in");
    case Arrival::waiting:
        return QStringLiteral("Call into room");
    case Arrival::inRoom:
        return QStringLiteral("Finish audition");
    case Arrival::done:
    case Arrival::noShow:
        break;
    }
    return std::nullopt;
}

} // namespace Arrivals
