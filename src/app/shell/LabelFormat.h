#pragma once

#include <QString>

// The short texts every screen shows for dates, times and durations. Pure: every input gives a text, and the
// texts follow the user's locale and time zone.

// A session date key ("yyyy-MM-dd") as abbreviated weekday, month and day ("Mon, Dec 7"); any text that is
// not a date key comes back unchanged.
QString calendarLabel(const QString &dateKey);

// An instant (ISO 8601 with a zone) as the local time of day in the locale's short form; "—" when the text
// is no instant.
QString clockLabel(const QString &instant);

// A duration in seconds as minutes and seconds, "mm:ss", truncated toward zero; minutes are not capped. A
// negative or non-finite duration reads "00:00".
QString durationLabel(double seconds);
