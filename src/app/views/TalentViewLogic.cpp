/*
 * Decides what the page of one person shows and hands it to QML as a map. The QML entry converts
 * its two values to records, lets decide() fill a Page and copies that field by field; decide() in
 * turn picks the buttons from the arrival state and asks ChangeRules whether editing is allowed.
 * The role of the two main buttons is worked out separately, from its arguments alone.
 */
#include "TalentViewLogic.h"

#include "ChangeRules.h"
#include "RecordVariant.h"
#include "shell/LabelFormat.h"

QList<TalentViewLogic::Action> TalentViewLogic::actions(Arrival arrival) {
    switch (arrival) {
    case Arrival::scheduled:
        // The third field is left out for ordinary actions and then keeps its default of false, so
        // marking a no-show is the one button flagged as destructive.
        return {{QStringLiteral("Check in"), QStringLiteral("checkIn")},
                {QStringLiteral("Mark no-show"), QStringLiteral("noShow"), true}};
    case Arrival::waiting:
        return {{QStringLiteral("Call into room"), QStringLiteral("start")},
                {QStringLiteral("Sign out of session"), QStringLiteral("signOut")}};
    case Arrival::inRoom:
        return {{QStringLiteral("Finish audition"), QStringLiteral("done")}};
    case Arrival::done:
    case Arrival::noShow:
        break;
    }
    return {};
}

TalentViewLogic::Page TalentViewLogic::decide(const std::optional<Person> &person,
                                              const std::optional<Production> &production, bool busy) {
    Page page;
    // The default page has no person, no actions and editing disabled, and it is returned before
    // the production is looked at.
    if (!person)
        return page;
    page.hasPerson = true;
    page.name = person->name();
    page.role = person->role;
    page.badge = Arrivals::rawValue(person->arrival());
    page.callTime = clockLabel(person->scheduledTime);
    page.location = person->location.isEmpty() ? QStringLiteral("Location not listed") : person->location;
    page.bio =
        person->bio.isEmpty() ? QStringLiteral("No biography was included with this audition.") : person->bio;
    // The buttons depend on the state alone. Whether they may be used is told separately by
    // editEnabled, so a busy store leaves the list of actions as it is.
    page.actions = actions(person->arrival());
    page.editEnabled = ChangeRules::mayEdit(production, busy);
    return page;
}

QVariantMap TalentViewLogic::page(const QVariant &person, const QVariant &production, bool busy) const {
    const Page decided =
        decide(RecordVariant::record<Person>(person), RecordVariant::record<Production>(production), busy);
    // The actions become plain maps so that a QML delegate can read their fields by name; their
    // order is kept.
    QVariantList actions;
    for (const Action &action : decided.actions) {
        actions.append(QVariantMap{{QStringLiteral("title"), action.title},
                                   {QStringLiteral("action"), action.action},
                                   {QStringLiteral("destructive"), action.destructive}});
    }
    return {
        {QStringLiteral("hasPerson"), decided.hasPerson},
        {QStringLiteral("name"), decided.name},
        {QStringLiteral("role"), decided.role},
        {QStringLiteral("badge"), decided.badge},
        {QStringLiteral("callTime"), decided.callTime},
        {QStringLiteral("location"), decided.location},
        {QStringLiteral("bio"), decided.bio},
        {QStringLiteral("actions"), actions},
        {QStringLiteral("editEnabled"), decided.editEnabled},
    };
}

QString TalentViewLogic::buttonRole(const QString &button, bool evaluationSavable) {
    // With a savable evaluation "saveEvaluation" is primary and "recordTake" secondary, and the
    // other way round without one. Any other button name is secondary in both cases.
    const QString leading =
        evaluationSavable ? QStringLiteral("saveEvaluation") : QStringLiteral("recordTake");
    return button == leading ? QStringLiteral("primary") : QStringLiteral("secondary");
}
