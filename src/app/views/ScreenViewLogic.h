#pragma once

#include "Person.h"
#include "Production.h"
#include "store/Screen.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The frame of every workspace page: its title and one-line subtitle, the two header buttons of the pages
// that run the day, and which page the frame shows for the store's screen.
class ScreenViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString title(Screen::Page page) const;
    // `people` are the people of the current day, `production` the current production, if any.
    static QString subtitle(Screen::Page page, const QString &date,
                            const std::optional<Production> &production, const RecordList<Person> &people);
    // The same from the store's maps, `people` also as its handle (peopleRecords).
    Q_INVOKABLE QString subtitle(Screen::Page page, const QString &date, const QVariant &production,
                                 const QVariant &people) const;

    // Preparing and opening the room are offered on today's page, the session room and the check-in sheet.
    Q_INVOKABLE bool hasHeaderButtons(Screen::Page page) const;
    Q_INVOKABLE QString prepareTitle(bool busy) const;
    // The role of "Open room": the primary button of today's page, which leads to the room; in the room and
    // its check-in sheet the page's own action leads, and it is secondary.
    Q_INVOKABLE QString openRoomRole(Screen::Page page) const;
    // Both header buttons follow the same rule.
    Q_INVOKABLE bool headerButtonsEnabled(bool busy, const QString &productionId) const;

    // The QML type of the page a screen shows ("TodayView"); the session room and the check-in sheet are the
    // same page.
    Q_INVOKABLE QString pageType(Screen::Page page) const;
    // Where the frame loads that page from; an empty address while this build has no such page.
    Q_INVOKABLE QUrl pageSource(Screen::Page page) const;

private:
    // The session room's last subtitle and the people it counted.
    mutable RecordList<Person> m_counted;
    mutable QString m_rosterSubtitle;
};
