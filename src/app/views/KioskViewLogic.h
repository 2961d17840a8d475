#pragma once

#include "Person.h"
#include "Production.h"
#include "SessionDay.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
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

    using QObject::QObject;

    // The scheduled people of the day whose full name contains `search`, in roster order.
    static QList<Person> results(const QList<Person> &people, const QString &search);
    static QString question(const QString &publicName);
    static QString confirmation(const QString &firstName);

    // The result rows for QML, each a map with "id", "publicName", "firstName" and "callTime".
    Q_INVOKABLE QVariantList rows(const QVariantList &people, const QString &search) const;
    // The confirmation dialog's title for the chosen person's public name.
    Q_INVOKABLE QString confirmTitle(const QString &publicName) const { return question(publicName); }
    // The success line after a check-in.
    Q_INVOKABLE QString confirmed(const QString &firstName) const { return confirmation(firstName); }
    // "Scan my QR code": an editable production and a day saved for offline work, while nothing long runs.
    Q_INVOKABLE bool scanEnabled(const QVariant &production, const QVariant &day, bool busy) const;
};
