#pragma once

#include <QList>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>

// A list of records whose copies share the records themselves, not only the list: copying a day's roster of
// 10,000 people and changing one of them copies 10,000 pointers and one person, where a QList would copy
// every person; two such lists compare at once where they hold the same records, and letting an old copy go
// frees only what no other copy holds.
//
// Reading is QList's. Writing to one element (`operator[]` on a list that is not const) first gives this
// list a copy of that record of its own when another list shares it. There is no iterator that writes:
// a loop that changes records goes by index, so a loop that only reads never copies a record.
template <class T> class RecordList {
    using Item = std::shared_ptr<T>;
    using Items = QList<Item>;

public:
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
        explicit const_iterator(typename Items::const_iterator at)
            : m_at(at) {}

        const T &operator*() const { return **m_at; }
        const T *operator->() const { return m_at->get(); }
        const T &operator[](qsizetype n) const { return *m_at[n]; }
        const_iterator &operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator &operator--() {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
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
            return (a.m_at - b.m_at) <=> 0;
        }

    private:
        typename Items::const_iterator m_at;
    };
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    RecordList() = default;
    RecordList(std::initializer_list<T> records) {
        m_items.reserve(qsizetype(records.size()));
        for (const T &record : records)
            append(record);
    }
    RecordList(qsizetype count, const T &record) {
        m_items.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            append(record);
    }
    template <class InputIt, class = typename std::iterator_traits<InputIt>::iterator_category>
    RecordList(InputIt first, InputIt last) {
        for (; first != last; ++first)
            append(*first);
    }

    qsizetype size() const { return m_items.size(); }
    qsizetype count() const { return m_items.size(); }
    qsizetype length() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    bool empty() const { return m_items.isEmpty(); }

    const T &at(qsizetype i) const { return *m_items.at(i); }
    const T &operator[](qsizetype i) const { return *m_items.at(i); }
    // The element to change, this list's own.
    T &operator[](qsizetype i) {
        Item &item = m_items[i];
        if (item.use_count() > 1)
            item = std::make_shared<T>(std::as_const(*item));
        return *item;
    }
    T value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : T(); }
    const T &first() const { return *m_items.first(); }
    const T &last() const { return *m_items.last(); }
    T &last() { return (*this)[size() - 1]; }
    T &first() { return (*this)[0]; }

    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_reverse_iterator crbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator crend() const { return const_reverse_iterator(begin()); }

    RecordList mid(qsizetype position, qsizetype length = -1) const {
        RecordList out;
        out.m_items = m_items.mid(position, length);
        return out;
    }
    // The records `keep` is true of, in order, shared with this list.
    template <class Predicate> RecordList filtered(Predicate keep) const {
        RecordList out;
        for (const Item &item : m_items) {
            if (keep(std::as_const(*item)))
                out.m_items.append(item);
        }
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
    std::shared_ptr<const T> shared(qsizetype i) const { return m_items.at(i); }
    // Whether element `i` of both lists is the very same record, which then certainly holds the same values.
    bool sameRecord(const RecordList &other, qsizetype i) const {
        return m_items.at(i) == other.m_items.at(i);
    }
    bool isSharedWith(const RecordList &other) const { return m_items.isSharedWith(other.m_items); }
    // Identifies the list's shared data, as QList::constData() does (see JsonListCache).
    const void *constData() const { return m_items.constData(); }

    void reserve(qsizetype n) { m_items.reserve(n); }
    void clear() { m_items.clear(); }
    void append(const T &record) { m_items.append(std::make_shared<T>(record)); }
    void append(T &&record) { m_items.append(std::make_shared<T>(std::move(record))); }
    void append(const RecordList &other) { m_items.append(other.m_items); }
    // Shares element `i` of `other`, as a subset of a list does.
    void appendFrom(const RecordList &other, qsizetype i) { m_items.append(other.m_items.at(i)); }
    template <class... Args> T &emplaceBack(Args &&...args) {
        m_items.append(std::make_shared<T>(std::forward<Args>(args)...));
        return *m_items.last();
    }
    void prepend(const T &record) { m_items.prepend(std::make_shared<T>(record)); }
    void replace(qsizetype i, const T &record) { m_items.replace(i, std::make_shared<T>(record)); }
    void removeAt(qsizetype i) { m_items.removeAt(i); }
    void removeFirst() { m_items.removeFirst(); }
    void removeLast() { m_items.removeLast(); }
    T takeLast() {
        T record = last();
        removeLast();
        return record;
    }
    template <class Predicate> qsizetype removeIf(Predicate predicate) {
        return m_items.removeIf([&predicate](const Item &item) { return predicate(std::as_const(*item)); });
    }
    void resize(qsizetype n) {
        if (n < size()) {
            m_items.resize(n);
            return;
        }
        m_items.reserve(n);
        while (size() < n)
            emplaceBack();
    }
    void reverse() { std::reverse(m_items.begin(), m_items.end()); }
    // A stable sort.
    template <class Compare> void sort(Compare less) {
        std::stable_sort(m_items.begin(), m_items.end(), [&less](const Item &a, const Item &b) {
            return less(std::as_const(*a), std::as_const(*b));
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
    Items m_items;
};
