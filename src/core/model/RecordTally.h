#pragma once

#include "RecordList.h"

#include <QHash>
#include <QString>

#include <functional>

// How many records of a list fall under each value of a rule, kept from one list to the next: a list that
// shares its records with the one tallied last is looked at only where it differs from it, so that tallying
// again after one record of 10,000 changed reads that record alone. Each tally serves one rule; `key` names
// whatever else the rule depends on (a production's id), and a new key tallies afresh. Values no record has
// are not in the tally.
template <class T, class Value> class RecordTally {
public:
    template <class Rule>
    const QHash<Value, int> &tally(const RecordList<T> &list, Rule valueOf, const QString &key = QString()) {
        if (m_tallied && key == m_key && list.isSharedWith(m_list))
            return m_counts;
        qsizetype from = 0;
        if (m_tallied && key == m_key && list.size() >= m_list.size()) {
            for (from = list.nextDifferent(m_list, 0); from < m_list.size();
                 from = list.nextDifferent(m_list, from + 1)) {
                const Value before = std::invoke(valueOf, m_list.at(from));
                const Value after = std::invoke(valueOf, list.at(from));
                if (before == after)
                    continue;
                if (--m_counts[before] == 0)
                    m_counts.remove(before);
                ++m_counts[after];
            }
        } else {
            m_counts.clear();
        }
        for (; from < list.size(); ++from)
            ++m_counts[std::invoke(valueOf, list.at(from))];
        m_list = list;
        m_key = key;
        m_tallied = true;
        return m_counts;
    }

private:
    RecordList<T> m_list;
    QString m_key;
    QHash<Value, int> m_counts;
    bool m_tallied = false;
};
