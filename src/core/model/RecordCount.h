#pragma once

#include "RecordList.h"

#include <QString>

// How many records of a list a rule holds for, kept from one list to the next: a list that shares its records
// with the one counted last is looked at only where it differs from it, so that counting again after one
// record of 10,000 changed reads that record alone. Each counter serves one rule; `key` names whatever else
// the rule depends on (a production's id), and a new key counts afresh.
template <class T> class RecordCount {
public:
    template <class Rule> int count(const RecordList<T> &list, Rule holds, const QString &key = QString()) {
        if (m_counted && key == m_key && list.isSharedWith(m_list))
            return m_count;
        int count = 0;
        qsizetype from = 0;
        if (m_counted && key == m_key && list.size() >= m_list.size()) {
            count = m_count;
            for (; from < m_list.size(); ++from) {
                if (!list.sameRecord(m_list, from))
                    count += int(holds(list.at(from))) - int(holds(m_list.at(from)));
            }
        }
        for (; from < list.size(); ++from)
            count += int(holds(list.at(from)));
        m_list = list;
        m_key = key;
        m_count = count;
        m_counted = true;
        return count;
    }

private:
    RecordList<T> m_list;
    QString m_key;
    int m_count = 0;
    bool m_counted = false;
};
