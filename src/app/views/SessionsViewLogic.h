#pragma once

#include "SessionDay.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The sessions page: the chosen date with its prepare-or-open button, and the schedule of the production's
// session days, each saying whether it is available offline. Also the field that picks a session date.
class SessionsViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The card of the chosen date.
    struct Prepare {
        QString title;
        QString detail;
        QString button;
        bool enabled = false;
        // Whether the button opens the room (the day is prepared) rather than preparing the day.
        bool opensRoom = false;

        bool operator==(const Prepare &) const = default;
    };

    // One day of the schedule.
    struct DayCard {
        QString id;
        QString date;
        QString label;
        QString count;
        bool prepared = false;
        QString badge;
        // A Tone name.
        QString badgeTone;
        QString button;
        bool enabled = false;

        bool operator==(const DayCard &) const = default;
        // The card as its row reads it, with the fields above.
        QVariantMap map() const;
    };

    using QObject::QObject;

    // The production's days in calendar order; days of one date keep their stored order.
    static QList<SessionDay> schedule(const QList<SessionDay> &days, const QString &productionId);
    static DayCard card(const SessionDay &day, bool busy, bool rehearsal);
    // For QML: the cards of the schedule, from the store's days (daysRecords), for KeyedListModel's
    // `records`.
    Q_INVOKABLE QVariant schedule(const QVariant &days, const QString &productionId, bool busy,
                                  bool rehearsal) const;

    // `day` is the store's current day, `peopleCount` its people.
    static Prepare prepare(const QString &date, const std::optional<SessionDay> &day, int peopleCount,
                           const QString &productionId, bool busy, bool rehearsal);
    // For QML, from the store's day (dayRecord), whose people are counted.
    Q_INVOKABLE QVariantMap prepare(const QString &date, const QVariant &day, const QString &productionId,
                                    bool busy, bool rehearsal) const;
    // A rehearsal has no schedule to refresh.
    Q_INVOKABLE bool refreshEnabled(bool busy, bool rehearsal) const;

    // The date field. The date a session key shows: the key's date, or `today` when it is none.
    static QDate shownDate(const QString &dateKey, QDate today);
    // {"year", "month" (1 to 12), "day"} of the shown date, and its text in the locale's short form.
    Q_INVOKABLE QVariantMap pickerDate(const QString &dateKey) const;
    Q_INVOKABLE QString pickerText(const QString &dateKey) const;
    // The key of a date picked in the field's calendar; empty for no date.
    Q_INVOKABLE QString dateKey(int year, int month, int day) const;
    // The month `delta` months away from `month` of `year`, as {"year", "month"}, and a month's title.
    Q_INVOKABLE QVariantMap shiftMonth(int year, int month, int delta) const;
    Q_INVOKABLE QString monthTitle(int year, int month) const;
};
