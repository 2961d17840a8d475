/*
 * Passes each call straight to the matching free function, keeping no state of its own.
 */
#include "Labels.h"

#include "LabelFormat.h"

QString Labels::calendar(const QString &dateKey) const {
    return calendarLabel(dateKey);
}

QString Labels::clock(const QString &instant) const {
    return clockLabel(instant);
}

QString Labels::duration(double seconds) const {
    return durationLabel(seconds);
}
