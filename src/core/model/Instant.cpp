/*
 * Converts between ISO 8601 text and seconds since 1970-01-01T00:00:00Z held as a double. Parsing
 * moves one position through the text with small helpers that step forward only on a match, checks
 * the ranges, then turns the date into a day count and takes off the zone offset. Formatting goes
 * the other way, from seconds to a day count to a civil date. Both share day arithmetic on
 * 400-year eras whose years start in March.
 */
#include "Instant.h"

#include <cmath>
#include <cstdint>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Counting years from March puts the leap day at the very end, so the day offset of a month
    // does not depend on the year. January and February belong to the year before.
    year -= month <= 2;
    // Integer division truncates toward zero, so a negative year is shifted first to round down:
    // year -1 gives era -1 and year 399 of it.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 itself, era 4 and day 135080 give 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Taking out the leap days already passed leaves 365 days to each year. Day 135080 gives
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : lengths[month - 1];
}

// Reads exactly `count` ASCII digits at `pos`.
bool readDigits(const QString &text, qsizetype &pos, int count, int &value) {
    if (pos + count > text.size())
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(pos + i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    // Moves only once every digit was read, so a failed call leaves the position where it was.
    pos += count;
    return true;
}

bool expect(const QString &text, qsizetype &pos, char16_t c) {
    if (pos >= text.size() || text.at(pos).unicode() != c)
        return false;
    ++pos;
    return true;
}

} // namespace

std::optional<double> parseInstant(const QString &text) {
    qsizetype pos = 0;
    int year, month, day, hour, minute, second;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, u'-') || !readDigits(text, pos, 2, month) ||
        !expect(text, pos, u'-') || !readDigits(text, pos, 2, day) || !expect(text, pos, u'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, u':') || !readDigits(text, pos, 2, minute) ||
        !expect(text, pos, u':') || !readDigits(text, pos, 2, second))
        return std::nullopt;
    // The month is checked first because daysInMonth uses it as an array index. A leap second
    // written as 60 is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;

    double fraction = 0;
    if (pos < text.size() && text.at(pos) == u'.') {
        const qsizetype start = ++pos;
        while (pos < text.size() && text.at(pos) >= u'0' && text.at(pos) <= u'9')
            ++pos;
        if (pos == start)
            return std::nullopt;
        QString digits = QStringLiteral("0.");
        digits += QStringView(text).sliced(start, pos - start);
        fraction = digits.toDouble();
    }

    int offsetSeconds = 0;
    if (expect(text, pos, u'Z')) {
        // UTC
    } else if (pos < text.size() && (text.at(pos) == u'+' || text.at(pos) == u'-')) {
        const int sign = text.at(pos) == u'-' ? -1 : 1;
        ++pos;
        int offsetHours, offsetMinutes;
        if (!readDigits(text, pos, 2, offsetHours) || !expect(text, pos, u':') ||
            !readDigits(text, pos, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // A zone ahead of UTC has a positive offset, which is subtracted: 10:00:00+02:00 becomes
    // 08:00:00Z.
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return static_cast<double>(seconds) + fraction;
}

QString formatInstant(double instant) {
    // Years 0000 to 9999 only: the text form has four year digits.
    constexpr double earliest = -62167219200.0; // 0000-01-01T00:00:00Z
    constexpr double latest = 253402300800.0;   // 10000-01-01T00:00:00Z
    if (!std::isfinite(instant) || instant < earliest || instant >= latest)
        return {};
    const auto whole = static_cast<std::int64_t>(std::floor(instant));
    std::int64_t days = whole / 86400;
    std::int64_t rest = whole % 86400;
    // A time before 1970 leaves a negative remainder and borrows a day: -1 becomes day -1, second
    // 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const Civil date = civilFromDays(days);
    return QString::asprintf("%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year), date.month,
                             date.day, static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60),
                             static_cast<int>(rest % 60));
}
