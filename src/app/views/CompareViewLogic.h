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
    static Pair firstPair(const QList<Take> &takes, const QSet<QString> &comparison);
    // The ids chosen, without the empty ones.
    static QSet<QString> remembered(const QString &leftId, const QString &rightId);
    // "Choose a take", then every take but the one the other column shows.
    static QList<Option> options(const QList<Take> &takes, const QString &excluding);

    // For QML: the pair as {"left", "right"}, options as {"text", "value"}, and the take's map with `id`
    // among `takes`, or null.
    Q_INVOKABLE QVariantMap firstPair(const QVariantList &takes, const QStringList &comparison) const;
    Q_INVOKABLE QVariantList options(const QVariantList &takes, const QString &excluding) const;
    // Where the option of `chosen` stands among those options; 0 ("Choose a take") when it is none of them.
    Q_INVOKABLE int optionIndex(const QVariantList &takes, const QString &excluding,
                                const QString &chosen) const;
    Q_INVOKABLE static QVariant takeOf(const QVariantList &takes, const QString &id);
    Q_INVOKABLE static bool comparable(const QVariantList &takes);
    // A column's choice changed: both players pause and the store keeps what the page shows.
    Q_INVOKABLE static void rememberSelection(DudidirStore *store, ReviewPlayback *left,
                                              ReviewPlayback *right, const QString &leftId,
                                              const QString &rightId);
};
