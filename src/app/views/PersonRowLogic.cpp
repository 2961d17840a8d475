/*
 * Works out what a person's row shows and allows. The invokable row turns the store's values into
 * records and passes them to decide, which derives badge, next action and symbol from the arrival
 * state, and the permissions from the roster flag, the production and the busy flag; the result
 * goes back to QML as a map. No state is kept.
 */
#include "PersonRowLogic.h"

#include "ChangeRules.h"
#include "RecordVariant.h"
#include "Tone.h"
#include "shell/LabelFormat.h"

namespace {

QString badgeTone(Arrival arrival) {
    switch (arrival) {
    case Arrival::scheduled:
        return Tone::secondary;
    case Arrival::inRoom:
        return Tone::accent;
    case Arrival::waiting:
    case Arrival::done:
    case Arrival::noShow:
        break;
    }
    return Tone::green;
}

} // namespace

PersonRowLogic::Row PersonRowLogic::decide(const Person &person, const std::optional<Production> &production,
                                           bool busy) {
    const Arrival arrival = person.arrival();
    // An unset flag counts as still on the roster.
    const bool removed = person.rosterAbsent.value_or(false);
    const bool mayChange = !removed && ChangeRules::mayEdit(production, busy);

    Row row;
    row.name = person.name();
    row.role = person.role;
    if (removed)
        row.removal = QStringLiteral("Removed from roster \u00B7 local work preserved");
    row.callTime = clockLabel(person.scheduledTime);
    row.badge = Arrivals::rawValue(arrival);
    row.badgeTone = badgeTone(arrival);
    // A state without a next action gives an empty text here, which also keeps the button disabled
    // below.
    row.action = Arrivals::next(arrival).value_or(QString());
    row.actionTitle = Arrivals::actionLabel(arrival).value_or(QString());
    if (arrival == Arrival::done)
        row.symbol = QStringLiteral("checkmark.circle");
    else if (arrival == Arrival::noShow)
        row.symbol = QStringLiteral("minus.circle");
    row.actionEnabled = mayChange && !row.action.isEmpty();
    // Does not depend on the action: a person with no step left still has the code while changes
    // are allowed.
    row.showsCode = mayChange;
    return row;
}

QVariantMap PersonRowLogic::row(const QVariant &person, const QVariant &production, bool busy) const {
    const std::optional<Person> known = RecordVariant::record<Person>(person);
    // The default Row has empty texts and both permissions false, so an unknown person offers
    // nothing to press.
    const Row row = known ? decide(*known, RecordVariant::record<Production>(production), busy) : Row{};
    // An empty badge tone, as in the default row, becomes secondary, so QML gets a Tone name in
    // either case.
    return {
        {QStringLiteral("name"), row.name},
        {QStringLiteral("role"), row.role},
        {QStringLiteral("removal"), row.removal},
        {QStringLiteral("callTime"), row.callTime},
        {QStringLiteral("badge"), row.badge},
        {QStringLiteral("badgeTone"), row.badgeTone.isEmpty() ? Tone::secondary : row.badgeTone},
        {QStringLiteral("actionTitle"), row.actionTitle},
        {QStringLiteral("action"), row.action},
        {QStringLiteral("symbol"), row.symbol},
        {QStringLiteral("actionEnabled"), row.actionEnabled},
        {QStringLiteral("showsCode"), row.showsCode},
    };
}
