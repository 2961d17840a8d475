#pragma once

#include <QList>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>

// A list of records whose copies share the records themselves, not only the list: copying a day's roster of
// 10,000 people and changing one of them copies one person and the pointers of one block of people, where a
// QList would copy every person; two such lists compare at once where they hold the same records, and letting
// an old copy go frees only what no other copy holds.
//
// The records' pointers are kept in blocks of `block`, each block shared between copies of the list until one
// of them writes to it: a change to one record of a long list (a check-in on a roster of 10,000, an operation
// of a long day's queue) copies the list of blocks and one block, not a pointer per record.
//
// Reading is QList's. Writing to one element (`operator[]` on a list that is not const) first gives this
// list a copy of that record of its own when another list shares it. There is no iterator that writes:
// a loop that changes records goes by index, so a loop that only reads never copies a record.
template <class T> class RecordList {
    using Item = std::shared_ptr<T>;
    using Block = QList<Item>;
    using Blocks = QList<Block>;

public:
    // Records per block: all blocks are full but the last.
    static constexpr qsizetype block = 64;

    using value_type = T;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using const_reference = const T &;
    using reference = const T &;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const Block *blocks, qsizetype at)
            : m_blocks(blocks)
            , m_at(at) {}

        const T &operator*() const { return *item(m_at); }
        const T *operator->() const { return item(m_at).get(); }
        const T &operator[](qsizetype n) const { return *item(m_at + n); }
        const_iterator &operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_blocks, m_at++); }
        const_iterator &operator--() {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_blocks, m_at--); }
        const_iterator &operator+=(qsizetype n) {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(qsizetype n) {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, qsizetype n) { return it += n; }
        friend const_iterator operator+(qsizetype n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const const_iterator &a, const const_iterator &b) {
            return a.m_at - b.m_at;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) {
            return a.m_at <=> b.m_at;
        }

    private:
        const Item &item(qsizetype at) const { return m_blocks[at / block].at(at % block); }

        // The blocks' own array, which outlives a move of the list as QList's data does.
        const Block *m_blocks = nullptr;
        qsizetype m_at = 0;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    RecordList() = default;
    RecordList(std::initializer_list<T> records) {
        reserve(qsizetype(records.size()));
        for (const T &record : records)
            append(record);
    }
    RecordList(qsizetype count, const T &record) {
        reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            append(record);
    }
    template <class InputIt, class = typename std::iterator_traits<InputIt>::iterator_category>
    RecordList(InputIt first, InputIt last) {
        for (; first != last; ++first)
            append(*first);
    }

    qsizetype size() const {
        return m_blocks.isEmpty() ? 0 : (m_blocks.size() - 1) * block + m_blocks.last().size();
    }
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return m_blocks.isEmpty(); }
    bool empty() const { return m_blocks.isEmpty(); }

    const T &at(qsizetype i) const { return *item(i); }
    const T &operator[](qsizetype i) const { return *item(i); }
    // The element to change, this list's own.
    T &operator[](qsizetype i) {
        Item &item = m_blocks[i / block][i % block];
        if (item.use_count() > 1)
            item = std::make_shared<T>(std::as_const(*item));
        return *item;
    }
    T value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : T(); }
    const T &first() const { return at(0); }
    const T &last() const { return at(size() - 1); }
    T &last() { return (*this)[size() - 1]; }
    T &first() { return (*this)[0]; }

    const_iterator begin() const { return const_iterator(m_blocks.constData(), 0); }
    const_iterator end() const { return const_iterator(m_blocks.constData(), size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_reverse_iterator crbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator crend() const { return const_reverse_iterator(begin()); }

    // The records QList::mid() would give for the same range, shared with this list; only they are read.
    RecordList mid(qsizetype position, qsizetype length = -1) const {
        const qsizetype total = size();
        if (position > total)
            return {};
        if (position < 0) {
            if (length < 0 || length + position >= total)
                return *this;
            if (length + position <= 0)
                return {};
            length += position;
            position = 0;
        } else if (std::size_t(length) > std::size_t(total - position)) {
            length = total - position;
        }
        RecordList out;
        out.reserve(length);
        Block part;
        for (qsizetype i = position; i < position + length; ++i)
            out.fill(part, item(i));
        out.close(part);
        return out;
    }
    // The records `keep` is true of, in order, shared with this list.
    template <class Predicate> RecordList filtered(Predicate keep) const {
        RecordList out;
        Block part;
        for (const Block &from : m_blocks) {
            for (const Item &item : from) {
                if (keep(std::as_const(*item)))
                    out.fill(part, item);
            }
        }
        out.close(part);
        return out;
    }
    // The place of the first or the last record `matches` is true of; -1 where there is none.
    template <class Predicate> qsizetype indexWhere(Predicate matches) const {
        for (qsizetype i = 0; i < size(); ++i) {
            if (matches(at(i)))
                return i;
        }
        return -1;
    }
    template <class Predicate> qsizetype lastIndexWhere(Predicate matches) const {
        for (qsizetype i = size() - 1; i >= 0; --i) {
            if (matches(at(i)))
                return i;
        }
        return -1;
    }
    bool contains(const T &record) const { return indexOf(record) >= 0; }
    qsizetype indexOf(const T &record, qsizetype from = 0) const {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < size(); ++i) {
            if (at(i) == record)
                return i;
        }
        return -1;
    }

    // Element `i` itself, shared: while it is held, no list changes it in place.
    std::shared_ptr<const T> shared(qsizetype i) const { return item(i); }
    // Whether element `i` of both lists is the very same record, which then certainly holds the same values.
    bool sameRecord(const RecordList &other, qsizetype i) const { return item(i) == other.item(i); }
    // The first place from `from` on where this list and `other` do not hold the very same record, or the
    // size of the shorter one. Blocks the two share are passed over whole: a copy of a long list with one
    // record changed is read at that record's block alone.
    qsizetype nextDifferent(const RecordList &other, qsizetype from) const {
        const qsizetype end = std::min(size(), other.size());
        while (from < end) {
            const qsizetype at = from / block;
            if (m_blocks.at(at).isSharedWith(other.m_blocks.at(at)))
                from = (at + 1) * block;
            else if (!sameRecord(other, from))
                return from;
            else
                ++from;
        }
        return end;
    }
    bool isSharedWith(const RecordList &other) const { return m_blocks.isSharedWith(other.m_blocks); }
    // Identifies the list's shared data, as QList::constData() does (see JsonListCache).
    const void *constData() const { return m_blocks.constData(); }

    void reserve(qsizetype n) { m_blocks.reserve((n + block - 1) / block); }
    void clear() { m_blocks.clear(); }
    void append(const T &record) { appendItem(std::make_shared<T>(record)); }
    void append(T &&record) { appendItem(std::make_shared<T>(std::move(record))); }
    void append(const RecordList &other) {
        for (qsizetype i = 0; i < other.size(); ++i)
            appendItem(other.item(i));
    }
    // Shares element `i` of `other`, as a subset of a list does.
    void appendFrom(const RecordList &other, qsizetype i) { appendItem(other.item(i)); }
    template <class... Args> T &emplaceBack(Args &&...args) {
        appendItem(std::make_shared<T>(std::forward<Args>(args)...));
        return *m_blocks.last().last();
    }
    void prepend(const T &record) {
        change([&](QList<Item> &all) { all.prepend(std::make_shared<T>(record)); });
    }
    void replace(qsizetype i, const T &record) {
        m_blocks[i / block][i % block] = std::make_shared<T>(record);
    }
    void removeAt(qsizetype i) {
        if (i == size() - 1)
            removeLast();
        else
            change([&](QList<Item> &all) { all.removeAt(i); });
    }
    void removeFirst() { removeAt(0); }
    void removeLast() {
        Block &last = m_blocks.last();
        last.removeLast();
        if (last.isEmpty())
            m_blocks.removeLast();
    }
    T takeLast() {
        T record = last();
        removeLast();
        return record;
    }
    template <class Predicate> qsizetype removeIf(Predicate predicate) {
        qsizetype removed = 0;
        if (indexWhere(predicate) < 0)
            return removed;
        change([&](QList<Item> &all) {
            removed =
                all.removeIf([&predicate](const Item &item) { return predicate(std::as_const(*item)); });
        });
        return removed;
    }
    void resize(qsizetype n) {
        if (n < size()) {
            change([&](QList<Item> &all) { all.resize(n); });
            return;
        }
        reserve(n);
        while (size() < n)
            emplaceBack();
    }
    void reverse() {
        change([](QList<Item> &all) { std::reverse(all.begin(), all.end()); });
    }
    // A stable sort.
    template <class Compare> void sort(Compare less) {
        change([&less](QList<Item> &all) {
            std::stable_sort(all.begin(), all.end(), [&less](const Item &a, const Item &b) {
                return less(std::as_const(*a), std::as_const(*b));
            });
        });
    }

    friend bool operator==(const RecordList &a, const RecordList &b) {
        if (a.size() != b.size())
            return false;
        if (a.isSharedWith(b))
            return true;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!a.sameRecord(b, i) && !(a.at(i) == b.at(i)))
                return false;
        }
        return true;
    }

private:
    const Item &item(qsizetype i) const { return m_blocks.at(i / block).at(i % block); }
    void appendItem(Item item) {
        if (m_blocks.isEmpty() || m_blocks.last().size() == block) {
            Block fresh;
            fresh.reserve(block);
            fresh.append(std::move(item));
            m_blocks.append(std::move(fresh));
        } else {
            m_blocks.last().append(std::move(item));
        }
    }
    QList<Item> items() const {
        QList<Item> all;
        all.reserve(size());
        for (const Block &part : m_blocks)
            all.append(part);
        return all;
    }
    void assign(QList<Item> all) {
        m_blocks.clear();
        reserve(all.size());
        Block part;
        for (Item &item : all)
            fill(part, std::move(item));
        close(part);
    }
    // Adds a record to `part`, a block being filled for the end of this list; a full one joins the list.
    void fill(Block &part, Item item) {
        if (part.isEmpty())
            part.reserve(block);
        part.append(std::move(item));
        if (part.size() == block)
            m_blocks.append(std::exchange(part, Block()));
    }
    void close(Block &part) {
        if (!part.isEmpty())
            m_blocks.append(std::exchange(part, Block()));
    }
    // Changes the list as one QList of its records' pointers, then blocks them again: for the rare changes
    // that move records from one place to another.
    template <class Edit> void change(Edit edit) {
        QList<Item> all = items();
        edit(all);
        assign(std::move(all));
    }

    Blocks m_blocks;
};
