#pragma once

#include "Person.h"
#include "Production.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The page of one booked person: the person card's texts and the room actions its state offers.
class TalentViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // One room action button: its title, the action name the store takes, and whether it is the destructive
    // one (marking a no-show).
    struct Action {
        QString title;
        QString action;
        bool destructive = false;

        bool operator==(const Action &) const = default;
    };

    struct Page {
        // False without a selected person on the current day: the page shows its empty state.
        bool hasPerson = false;
        QString name;
        QString role;
        QString badge;
        QString callTime;
        QString location;
        QString bio;
        QList<Action> actions;
        // "Record a take" and every room action.
        bool editEnabled = false;
    };

    using QObject::QObject;

    // The buttons of the room actions card for a state, in order; none once the room is done with the person.
    static QList<Action> actions(Arrival arrival);
    // `person` is the store's selected person of the current day, `production` its current production.
    static Page decide(const std::optional<Person> &person, const std::optional<Production> &production,
                       bool busy);

    // The role of the page's two main buttons, "recordTake" and "saveEvaluation": the page leads to recording
    // a take until the evaluation form may be saved, then to saving it, so one of them is primary at a time
    // and the other is secondary.
    static QString buttonRole(const QString &button, bool evaluationSavable);
    Q_INVOKABLE QString role(const QString &button, bool evaluationSavable) const {
        return buttonRole(button, evaluationSavable);
    }

    // The same for QML; `actions` is a list of maps with "title", "action" and "destructive".
    Q_INVOKABLE QVariantMap page(const QVariant &person, const QVariant &production, bool busy) const;
};
