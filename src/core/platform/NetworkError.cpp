/*
 * Maps each kind of transfer failure to a fixed sentence for the person using the program; nothing
 * of the transport's own text gets in.
 */
#include "NetworkError.h"

QString NetworkError::sentenceOf(Kind kind) {
    // Without a default label, a compiler that checks switches can point out a new Kind that has
    // no sentence. `other` leaves the switch for the general sentence at the end.
    switch (kind) {
    case Kind::unreachable:
        return QStringLiteral("There is no connection to ORV. Check the network connection and try again.");
    case Kind::unresolved:
        return QStringLiteral(
            "The ORV server could not be found. Check the network connection and try again.");
    case Kind::timeout:
        return QStringLiteral("ORV did not reply in time. Check the network connection and try again.");
    case Kind::tls:
        return QStringLiteral(
            "The secure connection to ORV could not be checked. Make sure the date and time "
            "of this computer are right, or try another network.");
    case Kind::closed:
        return QStringLiteral("The connection closed before ORV replied. Try again.");
    case Kind::cancelled:
        return QStringLiteral("The transfer to ORV was stopped before it finished. Try again.");
    case Kind::other:
        break;
    }
    return QStringLiteral("The connection to ORV failed. Try again.");
}
