/*
 * Sorts the roster into the two lists of the lobby board. decide walks the people once, puts those
 * in the room straight into their list and notes only the positions of those waiting; it then
 * orders the positions and builds the second list from them. The invokable board runs decide on
 * the store's values and wraps both lists as KeyedListModel handles.
 */
#include "LobbyViewLogic.h"

#include "RecordVariant.h"
#include "store/KeyedListModel.h"

#include <algorithm>

LobbyViewLogic::Board LobbyViewLogic::decide(const RecordList<Person> &people,
                                             const std::optional<Production> &production) {
    Board board;
    board.production = production ? production->name : QStringLiteral("Voridez session");
    // Sorted by reference: a busy day has thousands waiting.
    QList<qsizetype> waiting;
    for (qsizetype at = 0; at < people.size(); ++at) {
        const Person &person = people.at(at);
        const Arrival arrival = person.arrival();
        // A person in neither of these two states is on neither list.
        if (arrival == Arrival::inRoom)
            board.inRoom.append({person.id, people.shared(at)});
        else if (arrival == Arrival::waiting)
            waiting.append(at);
    }
    // With equal check-in times the id decides, "a1" before "b2", whatever the roster order. An
    // empty time sorts before every other.
    std::stable_sort(waiting.begin(), waiting.end(), [&people](qsizetype a, qsizetype b) {
        const Person &first = people.at(a);
        const Person &second = people.at(b);
        const int byTime = QString::compare(first.checkinTime, second.checkinTime, Qt::CaseSensitive);
        return byTime != 0 ? byTime < 0 : QString::compare(first.id, second.id, Qt::CaseSensitive) < 0;
    });
    board.checkedIn.reserve(waiting.size());
    for (const qsizetype at : std::as_const(waiting))
        board.checkedIn.append({people.at(at).id, people.shared(at)});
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
