#include "WrapViewLogic.h"

#include "RecordVariant.h"
#include "Text.h"

WrapViewLogic::Wrap WrapViewLogic::decide(const RecordList<Person> &people, int takeCount, int pendingCount,
                                          bool rehearsal) {
    int done = 0;
    int present = 0;
    for (const Person &person : people) {
        const Arrival arrival = person.arrival();
        if (arrival == Arrival::done)
            ++done;
        else if (arrival == Arrival::waiting || arrival == Arrival::inRoom)
            ++present;
    }
    Wrap wrap;
    wrap.finished = QString::number(done) + u'/' + QString::number(people.size());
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
    const Wrap wrap = decide(RecordVariant::records<Person>(people), takeCount, pendingCount, rehearsal);
    return {
        {QStringLiteral("finished"), wrap.finished},   {QStringLiteral("takes"), wrap.takes},
        {QStringLiteral("awaiting"), wrap.awaiting},   {QStringLiteral("arrivals"), wrap.arrivals},
        {QStringLiteral("reconcile"), wrap.reconcile},
    };
}
