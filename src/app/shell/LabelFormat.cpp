#include "LabelFormat.h"

#include "Instant.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

QString calendarLabel(const QString &dateKey) {
    // Only the fixed form counts, whatever the user's region: four-digit year, two-digit month and day.
    static const QRegularExpression form(QStringLiteral("\\A[0-9]{4}-[0-9]{2}-[0-9]{2}\\z"));
    if (!form.match(dateKey).hasMatch())
        return dateKey;
    const QDate date = QDate::fromString(dateKey, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return dateKey;
    // A calendar date has no time of day, so it cannot slip to the neighbouring day in any time zone.
    return QLocale().toString(date, QStringLiteral("ddd, MMM d"));
}

QString clockLabel(const QString &instant) {
    const std::optional<double> seconds = parseInstant(instant);
    if (!seconds)
        return QStringLiteral("—");
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(*seconds * 1000)), Qt::LocalTime);
    // Some locales, the C locale among them, count seconds in their short time; the label shows hours and
    // minutes only, in the locale's own order and 12- or 24-hour convention.
    static const QRegularExpression secondsField(QStringLiteral("[:.]?s{1,2}(\\.z{1,3})?"));
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    format.remove(secondsField);
    return QLocale().toString(local.time(), format);
}

QString durationLabel(double seconds) {
    // Take lengths and playback positions are finite and never negative; anything else shows as nothing yet.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Far beyond any take, but keeps the conversion defined.
    constexpr double largest = 9.2e18;
    const auto whole = static_cast<qint64>(std::min(std::trunc(seconds), largest));
    return QString::asprintf("%02lld:%02lld", static_cast<long long>(whole / 60),
                             static_cast<long long>(whole % 60));
}
