#pragma once

#include "Take.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DudidirStore;

// The recordings page: the takes of the selected production as cards, most recent first, with their texts
// and storage status, and the choice of the two takes to compare side by side.
class RecordingsViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The page without takes.
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyDetail READ emptyDetail CONSTANT)
    Q_PROPERTY(QString emptySymbol READ emptySymbol CONSTANT)
    Q_PROPERTY(QString recordTitle READ recordTitle CONSTANT)
    // The page with takes.
    Q_PROPERTY(QString compareTitle READ compareTitle CONSTANT)
    Q_PROPERTY(QString compareCheckTitle READ compareCheckTitle CONSTANT)

public:
    struct Card {
        QString id;
        QString talentName;
        // "Lead · Take 3 · 00:42".
        QString caption;
        // The storage status badge.
        QString status;
        // The play button's accessible name: "Play Ana Ruiz, take 3".
        QString playLabel;
        bool favorite = false;

        bool operator==(const Card &) const = default;
    };

    // What ticking or unticking a take's box leads to: the new comparison set, or the alert when the box
    // may not be ticked (the set stays as it was).
    struct Choice {
        QSet<QString> comparison;
        std::optional<QString> error;

        bool operator==(const Choice &) const = default;
    };

    using QObject::QObject;

    QString emptyTitle() const { return QStringLiteral("The first take is yours"); }
    QString emptyDetail() const {
        return QStringLiteral(
            "Record a performance in the room. It will be saved here for offline playback and comparison.");
    }
    QString emptySymbol() const { return QStringLiteral("film.stack"); }
    QString recordTitle() const { return QStringLiteral("Open recording workspace"); }
    QString compareTitle() const { return QStringLiteral("Open side-by-side comparison"); }
    QString compareCheckTitle() const { return QStringLiteral("Compare this take"); }

    // The takes in reverse of the store's order: the one added last first.
    static QList<Card> cards(const RecordList<Take> &takes);
    static Card card(const Take &take);
    // "Downloaded · available offline" for a take with a download reference, else "Accepted by ORV" for one
    // the service knows, else "Saved on this computer".
    static QString status(const Take &take);
    static Choice choose(const QSet<QString> &comparison, const QString &takeId, bool compared);
    // Side by side needs exactly two takes.
    static bool comparable(const QSet<QString> &comparison);
    // Columns of the card grid in `width` points: as many as fit at 270 points or more each.
    static int columns(qreal width, qreal spacing);

    // For QML: the store's takes (their handle) in the cards' order, for a list that shows each as a card.
    Q_INVOKABLE QVariant newestFirst(const QVariant &takes) const;
    // The card of one take (its map or handle) as a map with the fields above and the take's map as "take";
    // an empty map for anything that is no take.
    Q_INVOKABLE QVariantMap card(const QVariant &take) const;
    Q_INVOKABLE bool comparable(const QStringList &comparison) const;
    Q_INVOKABLE int columnCount(qreal width, qreal spacing) const { return columns(width, spacing); }
    // The check box's setter: applies the choice to the store's comparison set, or shows its alert.
    Q_INVOKABLE void setCompared(DudidirStore *store, const QString &takeId, bool compared) const;
};
