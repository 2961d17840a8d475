#pragma once

#include "RecordTally.h"

// How many records of a list a rule holds for, kept from one list to the next as RecordTally keeps its
// tally: counting again after one record of 10,000 changed reads that record alone.
template <class T> class RecordCount {
public:
    template <class Rule> int count(const RecordList<T> &list, Rule holds, const QString &key = QString()) {
        return m_tally
            .tally(
                list, [&holds](const T &record) { return bool(holds(record)); }, key)
            .value(true);
    }

private:
    RecordTally<T, bool> m_tally;
};
