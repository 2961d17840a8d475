#pragma once

#include "Take.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class DudidirStore;
class ReviewPlayback;

// The compare page: which two takes it shows first, what each column's picker offers, and the comparison set
// it keeps in the store.
class CompareViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Pair {
        // Empty when none.
        QString left;
        QString right;

        bool operator==(const Pair &) const = default;
    };

    struct Option {
        QString text;
        // Empty for no take.
        QString value;

        bool operator==(const Option &) const = default;
    };

    using QObject::QObject;

    // The two takes of the comparison set when it names exactly two of `takes`, else the last two takes;
    // in the order of `takes` either way.
    static Pair firstPair(const RecordList<Take> &takes, const QSet<QString> &comparison);
    // The ids chosen, without the empty ones.
    static QSet<QString> remembered(const QString &leftId, const QString &rightId);
    // "Choose a take", then every take but the one the other column shows.
    static QList<Option> options(const RecordList<Take> &takes, const QString &excluding);

    // For QML, from the store's takes (takeRecords): the pair as {"left", "right"}, the options for
    // ChoiceListModel's `records`, and the take's map with `id` among `takes`, or null.
    Q_INVOKABLE QVariantMap firstPair(const QVariant &takes, const QStringList &comparison) const;
    Q_INVOKABLE QVariant options(const QVariant &takes, const QString &excluding) const;
    // Where the option of `chosen` stands among those options; 0 ("Choose a take") when it is none of them.
    Q_INVOKABLE int optionIndex(const QVariant &takes, const QString &excluding, const QString &chosen) const;
    Q_INVOKABLE static QVariant takeOf(const QVariant &takes, const QString &id);
    // Two takes to compare: the store's `takeCount`.
    Q_INVOKABLE static bool comparable(int takeCount);
    // A column's choice changed: both players pause and the store keeps what the page shows.
    Q_INVOKABLE static void rememberSelection(DudidirStore *store, ReviewPlayback *left,
                                              ReviewPlayback *right, const QString &leftId,
                                              const QString &rightId);

private:
    // Options handed to the columns lately, the latest first, kept while the takes are the same: opening the
    // page again on a long day's takes makes none of them afresh.
    struct Offered {
        RecordList<Take> takes;
        QString excluding;
        QVariant options;
    };
    mutable QList<Offered> m_offered;
};
