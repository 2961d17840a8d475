#pragma once

#include "Person.h"
#include "Production.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The line that stands for one booked person: name, role and call time, the room state as a badge, the next
// room action, and whether the person's check-in code may be shown.
class PersonRowLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Row {
        QString name;
        QString role;
        // Shown under the role for a person removed from the roster; empty otherwise.
        QString removal;
        QString callTime;
        QString badge;
        // A Tone name.
        QString badgeTone;
        // The next room action's title and the action name the store takes; both empty when the room is
        // done with the person, who then gets `symbol` instead of a button.
        QString actionTitle;
        QString action;
        QString symbol;
        bool actionEnabled = false;
        // Whether the row has its QR button at all.
        bool showsCode = false;

        bool operator==(const Row &) const = default;
    };

    using QObject::QObject;

    // `production` is the store's current production, if any.
    static Row decide(const Person &person, const std::optional<Production> &production, bool busy);
    // The same for QML, from the store's maps, with the fields of Row under their names. A value that is no
    // person gives an empty row without actions.
    Q_INVOKABLE QVariantMap row(const QVariant &person, const QVariant &production, bool busy) const;
};
