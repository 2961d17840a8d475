#pragma once

#include "Person.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The script page: the talent picker, whether the selected person's text sides show, their saved
// documents, and whether the reader's window can open.
class ScriptViewLogic final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The sides' text size in points: where it starts and the slider's ends.
    Q_PROPERTY(int initialSize MEMBER initialSize CONSTANT)
    Q_PROPERTY(int smallestSize MEMBER smallestSize CONSTANT)
    Q_PROPERTY(int largestSize MEMBER largestSize CONSTANT)

public:
    static constexpr int initialSize = 21;
    static constexpr int smallestSize = 16;
    static constexpr int largestSize = 36;

    // An entry of the talent picker as ChoiceListModel reads it: a person of the day, or nobody.
    struct Entry {
        // The person's id; ChoiceListModel::noneKey for nobody.
        QString id;
        // Shared with the roster it came from; none for nobody.
        std::shared_ptr<const Person> person;

        // The same entry as shown: the same person, named and cast the same (a check-in changes nothing
        // here).
        bool operator==(const Entry &other) const;
        // "text" and "value" (the id, or null for nobody), worked out only for an entry a view shows.
        QVariantMap map() const;
    };

    using QObject::QObject;

    // "Choose a talent" first, without an id, then "Name · Role" of each person in roster order.
    static QList<std::pair<std::optional<QString>, QString>> picker(const RecordList<Person> &people);
    static bool showsSides(const std::optional<Person> &person);
    // The reader's window opens for the selected person of the current day, so not without one.
    static bool readerEnabled(const std::optional<Person> &person) { return person.has_value(); }
    // A whole point between the smallest and the largest size.
    Q_INVOKABLE static int textSize(double wanted);

    // For QML, from the store's people (peopleRecords): the picker's entries for ChoiceListModel's `records`.
    Q_INVOKABLE QVariant picker(const QVariant &people) const;
    // The entry of the selected id; 0 ("Choose a talent") for none or an id that is not on the list.
    Q_INVOKABLE int pickerIndex(const QVariant &people, const QVariant &selectedId) const;
    Q_INVOKABLE bool showsSides(const QVariant &person) const;
    Q_INVOKABLE bool readerEnabled(const QVariant &person) const;
    // The person's saved documents in stored order (none without a person or documents).
    Q_INVOKABLE QVariantList documents(const QVariant &person) const;
};
