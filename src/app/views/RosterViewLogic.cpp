/*
 * Decides what the roster page shows and allows from one snapshot of the store's values. page()
 * converts the QML values into an Input, lets decide() apply the rules and packs the answer into a
 * map. The rows come from the searched people, but whether a reminder can be sent is judged on the
 * whole day, so neither a search nor a status filter disables it.
 */
#include "RosterViewLogic.h"

#include "ChangeRules.h"
#include "CheckInReminder.h"
#include "RecordVariant.h"

QStringList RosterViewLogic::statuses() {
    // These texts are also the filter values: decide() compares against the same constant and raw
    // values, so a translated or reworded entry would match nobody.
    QStringList texts{allTalent};
    for (const Arrival arrival : Arrivals::allCases())
        texts.append(Arrivals::rawValue(arrival));
    return texts;
}

RosterViewLogic::Page RosterViewLogic::decide(const Input &input, const QString &filter) {
    Page page;
    if (filter == allTalent) {
        page.shown = input.searched;
    } else {
        // A filter that is neither "All talent" nor the text of a person's arrival state leaves
        // the list empty.
        page.shown = input.searched.filtered(
            [&filter](const Person &person) { return filter == Arrivals::rawValue(person.arrival()); });
    }
    page.scanEnabled = ChangeRules::mayScan(input.production, input.day, input.busy) && !input.isRecording;
    // A reminder needs a connection, not the camera: recording does not stand in its way.
    page.remindEnabled =
        ChangeRules::mayEdit(input.production, input.busy) && CheckInReminder::hasCandidates(input.people);
    page.statusLine =
        input.rehearsal ? QStringLiteral("Local rehearsal \u00B7 changes stay here") : input.roomConnection;
    // An empty roster has two explanations: a day that was prepared points to the search or
    // filter, while a missing or unprepared day asks for the session to be saved first.
    page.emptyDetail = input.day && input.day->preparedAt
                           ? QStringLiteral("Try another search or status filter.")
                           : QStringLiteral("Save this session while connected to load its roster.");
    // With no production chosen the notice stays off.
    page.readOnly = input.production && !input.production->canEdit;
    return page;
}

QVariantMap RosterViewLogic::page(const QVariant &searched, const QVariant &people,
                                  const QVariant &production, const QVariant &day, bool busy,
                                  bool isRecording, bool rehearsal, const QString &roomConnection,
                                  const QString &filter) const {
    // Input is filled by position, and its three bools stand side by side, so busy, isRecording
    // and rehearsal must keep this order.
    const Page decided =
        decide(Input{RecordVariant::records<Person>(searched), RecordVariant::records<Person>(people),
                     RecordVariant::record<Production>(production), RecordVariant::record<SessionDay>(day),
                     busy, isRecording, rehearsal, roomConnection},
               filter);
    return {
        {QStringLiteral("shown"), RecordVariant::handle(decided.shown)},
        {QStringLiteral("shownCount"), int(decided.shown.size())},
        {QStringLiteral("scanEnabled"), decided.scanEnabled},
        {QStringLiteral("remindEnabled"), decided.remindEnabled},
        {QStringLiteral("statusLine"), decided.statusLine},
        {QStringLiteral("emptyDetail"), decided.emptyDetail},
        {QStringLiteral("readOnly"), decided.readOnly},
    };
}
