/*
 * Turns the roster, the take count and the pending count into the texts of the wrap page. The
 * public decide and wrap both count the people by arrival state and hand that tally to the private
 * decide, which alone words the result. wrap then repacks the fields into a map for QML.
 */
#include "WrapViewLogic.h"

#include "RecordVariant.h"
#include "Text.h"

WrapViewLogic::Wrap WrapViewLogic::decide(const RecordList<Person> &people, int takeCount, int pendingCount,
                                          bool rehearsal) {
    // A tally made for this call alone, so the static function depends on its arguments only; wrap
    // uses the member tally instead.
    RecordTally<Person, Arrival> arrivals;
    return decide(arrivals.tally(people, &Person::arrival), people.size(), takeCount, pendingCount,
                  rehearsal);
}

WrapViewLogic::Wrap WrapViewLogic::decide(const QHash<Arrival, int> &arrivals, qsizetype people,
                                          int takeCount, int pendingCount, bool rehearsal) {
    // value() gives 0 for a state nobody is in, so an empty roster reads "0/0".
    const int done = arrivals.value(Arrival::done);
    // Scheduled people and no-shows count only towards the total: 3 done, 2 waiting, 1 in the room
    // and 1 no-show give "3/7" and 3 people still present.
    const int present = arrivals.value(Arrival::waiting) + arrivals.value(Arrival::inRoom);
    Wrap wrap;
    wrap.finished = QString::number(done) + u'/' + QString::number(people);
    wrap.takes = QString::number(takeCount);
    wrap.awaiting = QString::number(pendingCount);
    wrap.arrivals = Text::counted(present, QStringLiteral("person"), QStringLiteral("people")) +
                    QStringLiteral(" still checked in or in the room");
    wrap.reconcile = rehearsal ? QStringLiteral("Rehearsal work stays on this device.")
                               : QStringLiteral("Connect to confirm which items ORV accepted.");
    return wrap;
}

QVariantMap WrapViewLogic::wrap(const QVariant &people, int takeCount, int pendingCount,
                                bool rehearsal) const {
    const RecordList<Person> records = RecordVariant::records<Person>(people);
    const Wrap wrap = decide(m_arrivals.tally(records, &Person::arrival), records.size(), takeCount,
                             pendingCount, rehearsal);
    return {
        {QStringLiteral("finished"), wrap.finished},   {QStringLiteral("takes"), wrap.takes},
        {QStringLiteral("awaiting"), wrap.awaiting},   {QStringLiteral("arrivals"), wrap.arrivals},
        {QStringLiteral("reconcile"), wrap.reconcile},
    };
}
