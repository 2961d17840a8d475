#pragma once

#include "Person.h"
#include "Production.h"
#include "SessionDay.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The self check-in page: who a name search finds, the confirmation texts, and when the scan sheet may open.
// It shows only public names and call times, and only of people who have not arrived yet.
class KioskViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Fewer characters than this, spaces and tabs around them left out, find nobody.
    static constexpr int minimumSearch = 3;

    // A result row: the person found, keyed by their id.
    struct Result {
        QString id;
        Person person;

        bool operator==(const Result &) const = default;
        // The row as QML reads it: "id", "publicName", "firstName" and "callTime", worked out only for a row
        // a view shows (a short search may find thousands).
        QVariantMap map() const;
    };

    using QObject::QObject;

    // The scheduled people of the day whose full name contains `search`, in roster order.
    static RecordList<Person> results(const RecordList<Person> &people, const QString &search);
    static QString question(const QString &publicName);
    static QString confirmation(const QString &firstName);

    static QList<Result> rows(const RecordList<Person> &people, const QString &search);
    // The result rows for QML, from the store's people (peopleRecords), for KeyedListModel's `records`.
    Q_INVOKABLE QVariant rows(const QVariant &people, const QString &search) const;
    // The confirmation dialog's title for the chosen person's public name.
    Q_INVOKABLE QString confirmTitle(const QString &publicName) const { return question(publicName); }
    // The success line after a check-in.
    Q_INVOKABLE QString confirmed(const QString &firstName) const { return confirmation(firstName); }
    // "Scan my QR code": an editable production and a day saved for offline work, while nothing long runs.
    Q_INVOKABLE bool scanEnabled(const QVariant &production, const QVariant &day, bool busy) const;
};
