#include "LobbyViewLogic.h"

#include "RecordVariant.h"
#include "store/KeyedListModel.h"

#include <algorithm>

LobbyViewLogic::Board LobbyViewLogic::decide(const RecordList<Person> &people,
                                             const std::optional<Production> &production) {
    Board board;
    board.production = production ? production->name : QStringLiteral("Voridez session");
    // Sorted by reference: a busy day has thousands waiting.
    QList<const Person *> waiting;
    for (const Person &person : people) {
        const Arrival arrival = person.arrival();
        if (arrival == Arrival::inRoom)
            board.inRoom.append({person.id, person});
        else if (arrival == Arrival::waiting)
            waiting.append(&person);
    }
    std::stable_sort(waiting.begin(), waiting.end(), [](const Person *a, const Person *b) {
        const int byTime = QString::compare(a->checkinTime, b->checkinTime, Qt::CaseSensitive);
        return byTime != 0 ? byTime < 0 : QString::compare(a->id, b->id, Qt::CaseSensitive) < 0;
    });
    board.checkedIn.reserve(waiting.size());
    for (const Person *person : std::as_const(waiting))
        board.checkedIn.append({person->id, *person});
    return board;
}

QVariantMap LobbyViewLogic::Entry::map() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name()}};
}

QVariantMap LobbyViewLogic::board(const QVariant &people, const QVariant &production) const {
    const Board decided =
        decide(RecordVariant::records<Person>(people), RecordVariant::record<Production>(production));
    return {{QStringLiteral("production"), decided.production},
            {QStringLiteral("inRoom"), KeyedListModel::handle(decided.inRoom)},
            {QStringLiteral("checkedIn"), KeyedListModel::handle(decided.checkedIn)}};
}
