/*
 * Counts people by arrival state and by role and shapes the counts into the lines of the report.
 * Each of the two reports has a static form, which counts with a fresh tally, and a QML form,
 * which counts with a tally member kept between calls. Both hand their counts to the same private
 * overload, so the lines are built by one set of rules.
 */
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
    RecordTally<Person, Arrival> counted;
    return arrivals(counted.tally(people, &Person::arrival), people.size());
}

QList<ReportsViewLogic::ArrivalLine> ReportsViewLogic::arrivals(const QHash<Arrival, int> &counted,
                                                                qsizetype people) {
    QList<ArrivalLine> out;
    // Walks the list of states, not the hash: this fixes the order of the lines, and a state
    // missing from the hash still gets a line with count 0.
    for (const Arrival state : Arrivals::allCases()) {
        ArrivalLine line;
        line.label = Arrivals::rawValue(state);
        line.count = counted.value(state);
        // With nobody in the list a bar's share becomes 0 / 1 instead of 0 / 0.
        line.total = people == 0 ? 1 : int(people);
        line.tone = state == Arrival::inRoom ? Tone::accent : Tone::green;
        out.append(line);
    }
    return out;
}

QList<ReportsViewLogic::RoleLine> ReportsViewLogic::roles(const RecordList<Person> &people) {
    RecordTally<Person, QString> counted;
    return roles(counted.tally(people, &Person::role));
}

QList<ReportsViewLogic::RoleLine> ReportsViewLogic::roles(const QHash<QString, int> &counted) {
    // QString's operator< compares UTF-16 units; for the code point order, compare the UCS-4 forms.
    std::map<std::u32string, std::pair<QString, int>> sorted;
    for (auto entry = counted.cbegin(); entry != counted.cend(); ++entry) {
        const QList<uint> points = entry.key().toUcs4();
        // The two orders differ beyond U+FFFF: U+1F600 starts with the unit D83D and would sort
        // before U+FF01 by units, but comes after it here.
        auto &line = sorted[std::u32string(points.cbegin(), points.cend())];
        line.first = entry.key();
        // Added, not assigned, so that keys giving the same code points would share one line with
        // their counts summed.
        line.second += entry.value();
    }
    QList<RoleLine> out;
    for (const auto &[key, entry] : sorted)
        out.append({entry.first, QString::number(entry.second) + QStringLiteral(" talent"),
                    QStringLiteral("role:") + entry.first});
    return out;
}

QVariantMap ReportsViewLogic::RoleLine::map() const {
    return {{QStringLiteral("role"), role}, {QStringLiteral("count"), count}};
}

QVariantList ReportsViewLogic::arrivals(const QVariant &people) const {
    QVariantList out;
    const RecordList<Person> records = RecordVariant::records<Person>(people);
    // The tally is a mutable member, so this call updates it although the method is const.
    for (const ArrivalLine &line : arrivals(m_arrivals.tally(records, &Person::arrival), records.size()))
        out.append(QVariantMap{{QStringLiteral("label"), line.label},
                               {QStringLiteral("count"), line.count},
                               {QStringLiteral("total"), line.total},
                               {QStringLiteral("tone"), line.tone}});
    return out;
}

QVariant ReportsViewLogic::roles(const QVariant &people) const {
    return KeyedListModel::handle(
        roles(m_roles.tally(RecordVariant::records<Person>(people), &Person::role)));
}

QUrl ReportsViewLogic::reportFile(const QUrl &folder, const QString &name) const {
    // Joined as a local path and only then made a URL, so that characters such as # or % in the
    // name are encoded and not read as URL syntax.
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}
