/*
 * Marks a known list as used when a document looks it up, drops the unmarked ones when the
 * document ends, and keeps m_kept equal to the bytes of text held.
 */
#include "JsonListCache.h"

#include <algorithm>

void JsonListCache::begin() {
    for (Entry &entry : m_entries)
        entry.used = false;
}

void JsonListCache::end() {
    std::erase_if(m_entries, [this](const Entry &entry) {
        if (entry.used)
            return false;
        m_kept -= entry.text.size();
        return true;
    });
}

JsonListCache::Entry *JsonListCache::entry(const void *data, qsizetype length) {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.data == data && entry.length == length;
    });
    return found == m_entries.end() ? nullptr : &*found;
}

const QByteArray *JsonListCache::find(const void *data, qsizetype length) {
    Entry *known = entry(data, length);
    if (!known)
        return nullptr;
    // Marked even while the entry has no text, so that it survives end() for the next document.
    known->used = true;
    return known->text.isEmpty() ? nullptr : &known->text;
}

bool JsonListCache::keepText(const void *data, qsizetype length, QByteArrayView text) {
    Entry *known = entry(data, length);
    if (!known)
        return false;
    if (m_kept + text.size() <= budget) {
        known->text = text.toByteArray();
        m_kept += text.size();
    }
    // Over budget the list still counts as known, so the caller adds no second entry for it.
    return true;
}
