#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>
#include <vector>

// The JSON text of large lists, kept from one document to the next, for a document that is written again and
// again with most of its lists unchanged (the workspace is saved whole after every change).
//
// A list is known by its shared data: the cache holds a copy of every list it knows, so that data can be
// neither freed nor changed in place while it is known (Qt copies shared data before it writes to it). A list
// whose data is the same block, of the same length, therefore holds the same values, and its text is the kept
// one. A list's text is kept only once it came back unchanged in the next document, so that a list changed at
// every writing costs no copy of its text; each document forgets the lists it did not write, and the text
// kept stays within `budget` bytes.
class JsonListCache {
public:
    // Lists whose text is shorter than this are written afresh each time.
    static constexpr qsizetype smallest = 4096;
    static constexpr qsizetype budget = 16 * 1024 * 1024;

    // Starts and ends one document; ending it forgets every list the document did not write.
    void begin();
    void end();

    // The text kept for this list, or null.
    template <class L> const QByteArray *find(const L &list) {
        return list.isEmpty() ? nullptr : find(list.constData(), list.size());
    }
    // Notes the list just written with this text: its text is kept when the list was known already.
    template <class L> void keep(const L &list, QByteArrayView text) {
        if (list.isEmpty() || text.size() < smallest)
            return;
        if (!keepText(list.constData(), list.size(), text))
            m_entries.push_back(
                Entry{std::make_shared<const L>(list), list.constData(), list.size(), {}, true});
    }

private:
    struct Entry {
        std::shared_ptr<const void> holder;
        const void *data = nullptr;
        qsizetype length = 0;
        QByteArray text;
        bool used = true;
    };

    Entry *entry(const void *data, qsizetype length);
    const QByteArray *find(const void *data, qsizetype length);
    // Gives a known list its text; false when the list is not known.
    bool keepText(const void *data, qsizetype length, QByteArrayView text);

    std::vector<Entry> m_entries;
    qsizetype m_kept = 0;
};
