/*
 * Makes the texts and button states of the sessions page, and the date arithmetic of its date
 * field. Whether a day counts as prepared rests on one thing, its preparedAt, which chooses
 * between opening and preparing both in the schedule's cards and in the card of the chosen date.
 * The date functions go from a session key to a date and back through one shared format, and keep
 * no state between calls.
 */
#include "SessionsViewLogic.h"

#include "RecordVariant.h"
#include "Tone.h"
#include "shell/LabelFormat.h"
#include "store/KeyedListModel.h"

#include <QLocale>

#include <algorithm>

namespace {

// Used for reading and for writing keys, so that a key from dateKey is read back by shownDate as
// the same date.
const QString keyFormat = QStringLiteral("yyyy-MM-dd");

bool prepared(const SessionDay &day) {
    return day.preparedAt.has_value();
}

} // namespace

QList<SessionDay> SessionsViewLogic::schedule(const QList<SessionDay> &days, const QString &productionId) {
    QList<SessionDay> out;
    for (const SessionDay &day : days) {
        if (day.productionId == productionId)
            out.append(day);
    }
    // The dates are compared as stored: with year, month and day at fixed widths, text order is
    // calendar order. A plain std::sort could swap two days of the same date.
    std::stable_sort(out.begin(), out.end(),
                     [](const SessionDay &a, const SessionDay &b) { return a.date < b.date; });
    return out;
}

SessionsViewLogic::DayCard SessionsViewLogic::card(const SessionDay &day, bool busy, bool rehearsal) {
    DayCard card;
    card.id = day.id();
    card.date = day.date;
    card.label = calendarLabel(day.date);
    card.prepared = prepared(day);
    // A prepared day counts the people saved with it; before that only the expected number is
    // known.
    card.count =
        QString::number(card.prepared ? day.people.size() : day.expectedCount) + QStringLiteral(" talent");
    card.badge =
        card.prepared ? QStringLiteral("Available offline") : QStringLiteral("Online preparation needed");
    card.badgeTone = card.prepared ? Tone::green : Tone::secondary;
    card.button = card.prepared ? QStringLiteral("Open session") : QStringLiteral("Prepare");
    // In a rehearsal a prepared day can still be opened, while an unprepared one stays disabled
    // even when nothing is busy.
    card.enabled = !busy && !(rehearsal && !card.prepared);
    return card;
}

// The row finds each value by these key names, so renaming one here means renaming it in the QML
// that reads it.
QVariantMap SessionsViewLogic::DayCard::map() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("date"), date},
        {QStringLiteral("label"), label},
        {QStringLiteral("count"), count},
        {QStringLiteral("prepared"), prepared},
        {QStringLiteral("badge"), badge},
        {QStringLiteral("badgeTone"), badgeTone},
        {QStringLiteral("button"), button},
        {QStringLiteral("enabled"), enabled},
    };
}

QVariant SessionsViewLogic::schedule(const QVariant &days, const QString &productionId, bool busy,
                                     bool rehearsal) const {
    QList<DayCard> cards;
    for (const SessionDay &day : schedule(RecordVariant::records<SessionDay>(days), productionId))
        cards.append(card(day, busy, rehearsal));
    return KeyedListModel::handle(cards);
}

SessionsViewLogic::Prepare SessionsViewLogic::prepare(const QString &date,
                                                      const std::optional<SessionDay> &day, int peopleCount,
                                                      const QString &productionId, bool busy,
                                                      bool rehearsal) {
    Prepare card;
    card.title = calendarLabel(date);
    // With no current day this is false, and the card offers to prepare the date instead.
    card.opensRoom = day && prepared(*day);
    card.detail = card.opensRoom ? QString::number(peopleCount) +
                                       QStringLiteral(" talent \u00B7 roster and sides available offline")
                                 : QStringLiteral("Save this session while connected to use it offsite.");
    card.button =
        card.opensRoom ? QStringLiteral("Open saved session") : QStringLiteral("Prepare for offline");
    // A rehearsal opens its own prepared day but never prepares one.
    card.enabled = !busy && !productionId.isEmpty() && (!rehearsal || card.opensRoom);
    return card;
}

QVariantMap SessionsViewLogic::prepare(const QString &date, const QVariant &day, const QString &productionId,
                                       bool busy, bool rehearsal) const {
    const std::optional<SessionDay> current = RecordVariant::record<SessionDay>(day);
    // The count is 0 without a day, but it never shows then, since the detail names a number only
    // for a prepared day.
    const Prepare card =
        prepare(date, current, current ? int(current->people.size()) : 0, productionId, busy, rehearsal);
    return {
        {QStringLiteral("title"), card.title},         {QStringLiteral("detail"), card.detail},
        {QStringLiteral("button"), card.button},       {QStringLiteral("enabled"), card.enabled},
        {QStringLiteral("opensRoom"), card.opensRoom},
    };
}

bool SessionsViewLogic::refreshEnabled(bool busy, bool rehearsal) const {
    return !busy && !rehearsal;
}

QDate SessionsViewLogic::shownDate(const QString &dateKey, QDate today) {
    // The C locale reads the key the same way whatever language the user has set.
    const QDate date = QLocale::c().toDate(dateKey, keyFormat);
    return date.isValid() ? date : today;
}

QVariantMap SessionsViewLogic::pickerDate(const QString &dateKey) const {
    const QDate date = shownDate(dateKey, QDate::currentDate());
    return {{QStringLiteral("year"), date.year()},
            {QStringLiteral("month"), date.month()},
            {QStringLiteral("day"), date.day()}};
}

QString SessionsViewLogic::pickerText(const QString &dateKey) const {
    // Unlike the key, this text is for reading only and follows the user's own locale.
    return QLocale().toString(shownDate(dateKey, QDate::currentDate()), QLocale::ShortFormat);
}

QString SessionsViewLogic::dateKey(int year, int month, int day) const {
    const QDate date(year, month, day);
    // QDate refuses a day the month doesn't have, so 30 February gives an empty key rather than a
    // date in March.
    return date.isValid() ? date.toString(keyFormat) : QString();
}

QVariantMap SessionsViewLogic::shiftMonth(int year, int month, int delta) const {
    // Counting from the first of the month means no day has to be fitted into a shorter month.
    // November 2025 with a delta of 3 gives February 2026; a negative delta goes back.
    const QDate first = QDate(year, month, 1).addMonths(delta);
    // A month such as 13 makes no date, and the given year and month come back unchanged.
    if (!first.isValid())
        return {{QStringLiteral("year"), year}, {QStringLiteral("month"), month}};
    return {{QStringLiteral("year"), first.year()}, {QStringLiteral("month"), first.month()}};
}

QString SessionsViewLogic::monthTitle(int year, int month) const {
    // The standalone form is the month's name without a day beside it, which differs in some
    // languages. QString::number writes the year without a group separator, as 2025 and not 2,025.
    return QLocale().standaloneMonthName(month, QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(year);
}
