#include "ReportsViewLogic.h"

#include "RecordVariant.h"
#include "Tone.h"
#include "store/KeyedListModel.h"

#include <QDir>
#include <QHash>
#include <QVariantMap>

#include <algorithm>
#include <map>
#include <string>

QList<ReportsViewLogic::ArrivalLine> ReportsViewLogic::arrivals(const RecordList<Person> &people) {
    // Each person's state worked out once, in one pass over the day.
    QHash<Arrival, int> counted;
    for (const Person &person : people)
        ++counted[person.arrival()];
    QList<ArrivalLine> out;
    for (const Arrival state : Arrivals::allCases()) {
        ArrivalLine line;
        line.label = Arrivals::rawValue(state);
        line.count = counted.value(state);
        line.total = people.isEmpty() ? 1 : int(people.size());
        line.tone = state == Arrival::inRoom ? Tone::accent : Tone::green;
        out.append(line);
    }
    return out;
}

QList<ReportsViewLogic::RoleLine> ReportsViewLogic::roles(const RecordList<Person> &people) {
    // QString's operator< compares UTF-16 units; for the code point order, compare the UCS-4 forms.
    std::map<std::u32string, std::pair<QString, int>> counted;
    for (const Person &person : people) {
        const QList<uint> points = person.role.toUcs4();
        auto &entry = counted[std::u32string(points.cbegin(), points.cend())];
        entry.first = person.role;
        ++entry.second;
    }
    QList<RoleLine> out;
    for (const auto &[key, entry] : counted)
        out.append({entry.first, QString::number(entry.second) + QStringLiteral(" talent"),
                    QStringLiteral("role:") + entry.first});
    return out;
}

QVariantMap ReportsViewLogic::RoleLine::map() const {
    return {{QStringLiteral("role"), role}, {QStringLiteral("count"), count}};
}

QVariantList ReportsViewLogic::arrivals(const QVariant &people) const {
    QVariantList out;
    for (const ArrivalLine &line : arrivals(RecordVariant::records<Person>(people)))
        out.append(QVariantMap{{QStringLiteral("label"), line.label},
                               {QStringLiteral("count"), line.count},
                               {QStringLiteral("total"), line.total},
                               {QStringLiteral("tone"), line.tone}});
    return out;
}

QVariant ReportsViewLogic::roles(const QVariant &people) const {
    return KeyedListModel::handle(roles(RecordVariant::records<Person>(people)));
}

QUrl ReportsViewLogic::reportFile(const QUrl &folder, const QString &name) const {
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}
