/*
 * Derives what the screens need to know of a person from the stored fields: the forms of the name,
 * whether the person counts as on the roster, and the stage of the visit. Nothing derived is
 * stored, so each call reads the current times and status. The JSON table at the end names the
 * stored members only.
 */
#include "Person.h"

#include "Text.h"

Person::Person(QString id, QString firstName, QString lastName, QString role)
    : id(std::move(id))
    , firstName(std::move(firstName))
    , lastName(std::move(lastName))
    , role(std::move(role)) {}

QString Person::name() const {
    // With one name empty the joining space would be left at an end; the trim removes it.
    return Text::trimHorizontalSpace(firstName + u' ' + lastName);
}

QString Person::initials() const {
    // Takes whole graphemes, so a letter with a combining accent is not cut apart.
    return (Text::firstGrapheme(firstName) + Text::firstGrapheme(lastName)).toUpper();
}

QString Person::publicName() const {
    return firstName + u' ' + Text::firstGrapheme(lastName) + u'.';
}

bool Person::isOnRoster() const {
    // An unset flag counts as present; only an explicit true takes the person off.
    return rosterAbsent != true;
}

Arrival Person::arrival() const {
    static const QStringList afterAudition{
        QStringLiteral("COMPLETED"),
        QStringLiteral("PENDING_FEEDBACK"),
        QStringLiteral("CALLBACK"),
        QStringLiteral("FIRST_CHOICE"),
        QStringLiteral("SECOND_CHOICE"),
        QStringLiteral("SELECTED"),
        QStringLiteral("SELECTED_FOR_OFFER"),
        QStringLiteral("NOT_SELECTED"),
        QStringLiteral("HELD"),
        QStringLiteral("RELEASED"),
        QStringLiteral("OFFER_EXTENDED"),
        QStringLiteral("CONTRACT_GENERATED"),
        QStringLiteral("REJECTED_AFTER_REVIEW"),
    };
    // The tests run from strongest to weakest evidence, and the first that holds decides. A
    // checkout time therefore wins over any status.
    if (!checkoutTime.isEmpty())
        return Arrival::done;
    // Must come before the list below, which also holds COMPLETED: with a check-in but no checkout
    // the person is still in the room, without a check-in the audition is done.
    if (status == QLatin1String("COMPLETED") && !checkinTime.isEmpty())
        return Arrival::inRoom;
    if (afterAudition.contains(status))
        return Arrival::done;
    if (status == QLatin1String("IN_PROGRESS"))
        return Arrival::inRoom;
    // A check-in outranks NO_SHOW, so someone marked absent who has a check-in time is waiting.
    if (!checkinTime.isEmpty())
        return Arrival::waiting;
    if (status == QLatin1String("NO_SHOW"))
        return Arrival::noShow;
    return Arrival::scheduled;
}

const Json::Fields<Person> &Person::jsonFields() {
    static const Json::Fields<Person> fields{
        Json::field<&Person::id>("id"),
        Json::field<&Person::firstName>("firstName"),
        Json::field<&Person::lastName>("lastName"),
        Json::field<&Person::role>("role"),
        Json::field<&Person::dudidirId>("dudidirId"),
        Json::field<&Person::location>("location"),
        Json::field<&Person::scheduledTime>("scheduledTime"),
        Json::field<&Person::checkinTime>("checkinTime"),
        Json::field<&Person::checkoutTime>("checkoutTime"),
        Json::field<&Person::status>("status"),
        Json::field<&Person::bio>("bio"),
        Json::field<&Person::sides>("sides"),
        Json::field<&Person::detailsSaved>("detailsSaved"),
        Json::field<&Person::photoData>("photoData"),
        Json::field<&Person::documents>("documents"),
        Json::field<&Person::rosterAbsent>("rosterAbsent"),
        Json::field<&Person::checkinToken>("checkinToken"),
    };
    return fields;
}
