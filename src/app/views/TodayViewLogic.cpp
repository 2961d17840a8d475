/*
 * Works out the day's head counts, the first rows of the roster, the person in the room and the
 * offline checks. QML enters through today(), which converts its values to records, runs the
 * private decide() with the counters held in the object and turns the result into a map. The
 * public decide() runs the same code with counters of its own. Since the held counters are
 * mutable, calls to the const today() share and update them.
 */
#include "TodayViewLogic.h"

#include "ChangeRules.h"
#include "RecordVariant.h"
#include "Tone.h"

#include <algorithm>

TodayViewLogic::Today TodayViewLogic::decide(const RecordList<Person> &people, int takeCount,
                                             const std::optional<SessionDay> &day,
                                             const std::optional<Production> &production, bool busy) {
    // Fresh counters, dropped on return, make this call independent of the ones before it.
    Kept kept;
    return decide(people, kept, takeCount, day, production, busy);
}

TodayViewLogic::Today TodayViewLogic::decide(const RecordList<Person> &people, Kept &kept, int takeCount,
                                             const std::optional<SessionDay> &day,
                                             const std::optional<Production> &production, bool busy) {
    Today today;
    today.scheduled = int(people.size());
    today.localTakes = takeCount;
    // One tally serves all three states; value() gives 0 for a state that has no entry.
    const QHash<Arrival, int> &arrivals = kept.arrivals.tally(people, &Person::arrival);
    today.waiting = arrivals.value(Arrival::waiting);
    today.completed = arrivals.value(Arrival::done);
    // The roster is searched only when the tally has somebody in the room. The search tests the
    // same arrival() the tally counts by, which is why its index is used without checking for a
    // miss.
    if (arrivals.value(Arrival::inRoom) > 0) {
        const qsizetype at =
            people.indexWhere([](const Person &person) { return person.arrival() == Arrival::inRoom; });
        today.inRoom = people.at(at);
    }

    const RecordList<Person> shown = people.mid(0, glanceCount);
    // For people a, b and c the glance holds a, b, c and the dividers a, b. With an empty roster
    // the body never runs, so last() is not asked of an empty list.
    for (const Person &person : shown) {
        today.glance.append(person.id);
        // The row that closes the list is the one of the last shown person's id.
        if (person.id != shown.last().id)
            today.dividers.append(person.id);
    }

    today.recordEnabled = ChangeRules::mayEdit(production, busy);
    today.rosterSaved = day && day->preparedAt.has_value();
    // An empty roster has nobody unsaved, yet must not pass as saved, hence the first test. It
    // also ends the expression early, so the kept counter is not brought up to date for an empty
    // roster.
    today.detailsSaved = !people.isEmpty() && kept.unsaved.count(people, [](const Person &person) {
        return !person.detailsSaved;
    }) == 0;
    return today;
}

QVariantMap TodayViewLogic::today(const QVariant &people, int takeCount, const QVariant &day,
                                  const QVariant &production, bool busy) const {
    const RecordList<Person> roster = RecordVariant::records<Person>(people);
    const Today today = decide(roster, m_kept, takeCount, RecordVariant::record<SessionDay>(day),
                               RecordVariant::record<Production>(production), busy);
    QVariantList glance;
    QVariantList dividers;
    // Taking as many people as the glance has ids walks the same rows again, now as maps. The
    // dividers become one truth value per row: true, true, false for three people with different
    // ids.
    for (const Person &person : roster.mid(0, today.glance.size())) {
        glance.append(RecordVariant::map(person));
        dividers.append(today.dividers.contains(person.id));
    }
    // The keys are what the page reads by name. A null pointer in a QVariant reaches QML as null,
    // whereas an empty QVariant would arrive as undefined.
    return {
        {QStringLiteral("scheduled"), today.scheduled},
        {QStringLiteral("waiting"), today.waiting},
        {QStringLiteral("completed"), today.completed},
        {QStringLiteral("localTakes"), today.localTakes},
        {QStringLiteral("glance"), glance},
        {QStringLiteral("dividers"), dividers},
        {QStringLiteral("inRoom"),
         today.inRoom ? QVariant(RecordVariant::map(*today.inRoom)) : QVariant::fromValue(nullptr)},
        {QStringLiteral("recordEnabled"), today.recordEnabled},
        {QStringLiteral("rosterSaved"), today.rosterSaved},
        {QStringLiteral("detailsSaved"), today.detailsSaved},
    };
}

QString TodayViewLogic::checkSymbol(bool holds) const {
    return holds ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
}

// A check that does not hold gets the secondary tone, matching the empty circle of checkSymbol().
QString TodayViewLogic::checkTone(bool holds) const {
    return holds ? Tone::green : Tone::secondary;
}
