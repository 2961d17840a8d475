#pragma once

#include "JsonError.h"
#include "JsonListCache.h"
#include "JsonListSplitter.h"
#include "JsonReader.h"
#include "JsonWriter.h"
#include "RecordList.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <concepts>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

// The keyed JSON form shared by every record. Each record lists its fields once, as a table of JSON name and
// member (`static const Json::Fields<R> &jsonFields()`); the generic code below encodes (keys sorted at every
// level, absent optionals left out) and decodes strictly (a missing key, a null or a wrong type in a required
// field fails the whole decode; unknown keys are ignored; a missing or null optional reads as absent).
namespace Json {

// Enumerations stored as their raw text specialise this with `toRaw` and `fromRaw`.
template <class T> struct RawText;

template <class T>
concept Record = requires {
    T::jsonFields();
};

template <class T>
concept Raw = requires(T value, const QString &text) {
    { RawText<T>::toRaw(value) } -> std::convertible_to<QString>;
    { RawText<T>::fromRaw(text) } -> std::same_as<std::optional<T>>;
};

// The list a record is kept in: a QList, or a RecordList for records a list holds by the thousand.
template <class R> struct ListOf { using type = QList<R>; };
template <class R> using List = typename ListOf<R>::type;

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class R> struct Field {
    QLatin1String name;
    bool optional;
    bool (*present)(const R &);
    void (*write)(const R &, JsonWriter &);
    void (*read)(R &, const QJsonValue &, QLatin1String name);
    // Reads the value straight from JSON text (see below); throws JsonReader::Declined where `read` would
    // fail.
    void (*parse)(R &, JsonReader &);
    // Changes (see "changes between two values" below): whether the field certainly holds the same value in
    // both records, what turns the first one's into the second one's, and that change made to a record.
    bool (*same)(const R &, const R &);
    void (*writeChange)(const R &before, const R &after, JsonWriter &);
    void (*readChange)(R &, const QJsonValue &, QLatin1String name);
};

template <class R> using Fields = std::vector<Field<R>>;

[[noreturn]] inline void fail(QLatin1String name, const char *expected) {
    throw JsonError(QStringLiteral("The value of \"%1\" is not %2.").arg(name, QLatin1String(expected)));
}

// --- writing values ---

inline void write(JsonWriter &w, const QString &v) {
    w.string(v);
}
inline void write(JsonWriter &w, bool v) {
    w.boolean(v);
}
inline void write(JsonWriter &w, int v) {
    w.integer(v);
}
inline void write(JsonWriter &w, qint64 v) {
    w.integer(v);
}
inline void write(JsonWriter &w, double v) {
    w.number(v);
}
inline void write(JsonWriter &w, const QByteArray &v) {
    w.base64(v);
}

template <Raw T> void write(JsonWriter &w, T v) {
    w.string(RawText<T>::toRaw(v));
}

template <Record R> void write(JsonWriter &w, const R &record);
template <class T> void write(JsonWriter &w, const QList<T> &list);
template <class T> void write(JsonWriter &w, const RecordList<T> &list);

template <class L> void writeList(JsonWriter &w, const L &list) {
    using T = typename L::value_type;
    JsonListCache *const cache = w.listCache();
    if (cache) {
        if (const QByteArray *known = cache->find(list)) {
            w.raw(*known);
            return;
        }
    }
    w.beginArray();
    const qsizetype start = w.size() - 1;
    if (w.splitsLists() && list.size() >= JsonListSplitter::smallest) {
        JsonListSplitter::write(w, list.size(), [&list](JsonWriter &part, qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i)
                write(part, list.at(i));
        });
    } else {
        for (const T &element : list)
            write(w, element);
    }
    w.endArray();
    if (cache)
        cache->keep(list, w.writtenSince(start));
}

template <class T> void write(JsonWriter &w, const QList<T> &list) {
    writeList(w, list);
}

template <class T> void write(JsonWriter &w, const RecordList<T> &list) {
    writeList(w, list);
}

template <class T> void write(JsonWriter &w, const std::optional<T> &v) {
    write(w, *v);
}

// The fields of R in key order, worked out once per record type.
template <Record R> const Fields<R> &sortedFields() {
    static const Fields<R> sorted = [] {
        Fields<R> fields = R::jsonFields();
        std::sort(fields.begin(), fields.end(),
                  [](const Field<R> &a, const Field<R> &b) { return a.name < b.name; });
        return fields;
    }();
    return sorted;
}

template <Record R> void write(JsonWriter &w, const R &record) {
    w.beginObject();
    for (const Field<R> &field : sortedFields<R>()) {
        if (!field.present(record))
            continue;
        w.key(field.name);
        field.write(record, w);
    }
    w.endObject();
}

// --- reading values ---

inline void read(const QJsonValue &v, QString &out, QLatin1String name) {
    if (!v.isString())
        fail(name, "text");
    out = v.toString();
}

inline void read(const QJsonValue &v, bool &out, QLatin1String name) {
    if (!v.isBool())
        fail(name, "a Boolean");
    out = v.toBool();
}

inline void read(const QJsonValue &v, double &out, QLatin1String name) {
    if (!v.isDouble())
        fail(name, "a number");
    out = v.toDouble();
}

template <std::integral T>
requires(!std::same_as<T, bool>) void read(const QJsonValue &v, T &out, QLatin1String name) {
    if (!v.isDouble())
        fail(name, "an integer");
    const double d = v.toDouble();
    // The upper bound is exclusive: the largest qint64 rounds up to 2^63 as a double, and converting a
    // double at or beyond 2^digits to T is undefined.
    if (std::trunc(d) != d || d < double(std::numeric_limits<T>::min()) ||
        d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
        fail(name, "an integer");
    out = T(d);
}

inline void read(const QJsonValue &v, QByteArray &out, QLatin1String name) {
    if (!v.isString())
        fail(name, "Base64 text");
    const QByteArray text = v.toString().toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Padded standard Base64 only: the decoder alone would also take unpadded text.
    if (!decoded || text.size() % 4 != 0)
        fail(name, "Base64 text");
    out = std::move(*decoded);
}

template <Raw T> void read(const QJsonValue &v, T &out, QLatin1String name) {
    if (!v.isString())
        fail(name, "text");
    const std::optional<T> value = RawText<T>::fromRaw(v.toString());
    if (!value)
        fail(name, "one of the known values");
    out = *value;
}

template <Record R> void read(const QJsonValue &v, R &out, QLatin1String name);
template <class T> void read(const QJsonValue &v, QList<T> &out, QLatin1String name);
template <class T> void read(const QJsonValue &v, RecordList<T> &out, QLatin1String name);

template <class L> void readList(const QJsonValue &v, L &out, QLatin1String name) {
    using T = typename L::value_type;
    if (!v.isArray())
        fail(name, "a list");
    const QJsonArray array = v.toArray();
    L list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        T value{};
        read(element, value, name);
        list.append(std::move(value));
    }
    out = std::move(list);
}

template <class T> void read(const QJsonValue &v, QList<T> &out, QLatin1String name) {
    readList(v, out, name);
}

template <class T> void read(const QJsonValue &v, RecordList<T> &out, QLatin1String name) {
    readList(v, out, name);
}

template <class T> void read(const QJsonValue &v, std::optional<T> &out, QLatin1String name) {
    T value{};
    read(v, value, name);
    out = std::move(value);
}

template <Record R> void read(const QJsonValue &v, R &out, QLatin1String name) {
    if (!v.isObject())
        fail(name, "an object");
    const QJsonObject object = v.toObject();
    R record{};
    for (const Field<R> &field : R::jsonFields()) {
        const auto found = object.constFind(field.name);
        if (found == object.constEnd() || found->isNull()) {
            if (field.optional)
                continue;
            throw JsonError(QStringLiteral("The required key \"%1\" is missing.").arg(field.name));
        }
        field.read(record, *found, field.name);
    }
    out = std::move(record);
}

// --- reading values straight from JSON text ---
//
// The same values as the reading above, without a JSON document in between; whatever that reading would
// refuse, this declines (JsonReader::Declined), and the document is then read the way above, which names the
// fault.

inline void parse(JsonReader &r, QString &out) {
    out = r.string();
}

inline void parse(JsonReader &r, bool &out) {
    out = r.boolean();
}

inline void parse(JsonReader &r, double &out) {
    out = r.number();
}

template <std::integral T>
requires(!std::same_as<T, bool>) void parse(JsonReader &r, T &out) {
    const double d = r.number();
    if (std::trunc(d) != d || d < double(std::numeric_limits<T>::min()) ||
        d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
        throw JsonReader::Declined{};
    out = T(d);
}

inline void parse(JsonReader &r, QByteArray &out) {
    const QByteArray text = r.asciiString();
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.size() % 4 != 0)
        throw JsonReader::Declined{};
    out = std::move(*decoded);
}

template <Raw T> void parse(JsonReader &r, T &out) {
    const std::optional<T> value = RawText<T>::fromRaw(r.string());
    if (!value)
        throw JsonReader::Declined{};
    out = *value;
}

template <Record R> void parse(JsonReader &r, R &out);
template <class T> void parse(JsonReader &r, QList<T> &out);
template <class T> void parse(JsonReader &r, RecordList<T> &out);

template <class L> void parseList(JsonReader &r, L &out) {
    using T = typename L::value_type;
    r.beginArray();
    L list;
    while (r.nextElement()) {
        T value{};
        parse(r, value);
        list.append(std::move(value));
    }
    out = std::move(list);
}

template <class T> void parse(JsonReader &r, QList<T> &out) {
    parseList(r, out);
}

template <class T> void parse(JsonReader &r, RecordList<T> &out) {
    parseList(r, out);
}

template <class T> void parse(JsonReader &r, std::optional<T> &out) {
    T value{};
    parse(r, value);
    out = std::move(value);
}

// The field of `fields` (in key order) named `key`, or -1. Our own writer puts keys in that order and leaves
// absent optionals out, so the search starts at `from`, after the field of the last key.
template <class R> qsizetype fieldIndex(const Fields<R> &fields, QByteArrayView key, qsizetype from) {
    const auto named = [key](const Field<R> &field) {
        return field.name.size() == key.size() && std::memcmp(field.name.data(), key.data(), key.size()) == 0;
    };
    const qsizetype count = qsizetype(fields.size());
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype index = (from + step) % count;
        if (named(fields[index]))
            return index;
    }
    return -1;
}

template <Record R> void parse(JsonReader &r, R &out) {
    const Fields<R> &fields = sortedFields<R>();
    std::bitset<256> seen;
    if (fields.size() > seen.size())
        throw JsonReader::Declined{};
    r.beginObject();
    R record{};
    qsizetype next = 0;
    QByteArrayView key;
    while (r.nextKey(key)) {
        const qsizetype index = fieldIndex(fields, key, next);
        if (index < 0) {
            r.skip();
            continue;
        }
        // A repeated key is left to Qt's parser, which keeps the last.
        if (seen.test(size_t(index)))
            throw JsonReader::Declined{};
        seen.set(size_t(index));
        next = index + 1;
        const Field<R> &field = fields[index];
        if (r.null()) {
            if (!field.optional)
                throw JsonReader::Declined{};
            continue;
        }
        field.parse(record, r);
    }
    for (qsizetype index = 0; index < qsizetype(fields.size()); ++index) {
        if (!fields[index].optional && !seen.test(size_t(index)))
            throw JsonReader::Declined{};
    }
    out = std::move(record);
}

// --- changes between two values ---
//
// What turns one value into another, as JSON, for a document saved again and again with a record or two
// changed: a record's change names only the fields that differ (an optional that went away as null); a list
// of records keeps its elements by place, naming its new length, the changes of the elements that differ
// and the elements added at its end. Any other value is written whole.

// Whether a field certainly holds the same value, as the change of a record asks before it names the field. A
// list of records counts as the same only when it is the same list (shared, or both empty): comparing two
// long lists element by element here would be done again by the change of the list, which names the
// elements that differ, and a list that is only a copy comes out as a change of nothing.
template <class T> bool unchanged(const T &before, const T &after) {
    return before == after;
}

// Texts copied with their record share their data: those compare at once.
inline bool unchanged(const QString &before, const QString &after) {
    return before.size() == after.size() && (before.constData() == after.constData() || before == after);
}

template <class T> bool unchanged(const std::optional<T> &before, const std::optional<T> &after) {
    return before.has_value() == after.has_value() && (!before || unchanged(*before, *after));
}

template <Record T> bool unchanged(const QList<T> &before, const QList<T> &after) {
    return before.isSharedWith(after) || (before.isEmpty() && after.isEmpty());
}

template <Record T> bool unchanged(const RecordList<T> &before, const RecordList<T> &after) {
    return before.isSharedWith(after) || (before.isEmpty() && after.isEmpty());
}

template <class T> void writeChange(JsonWriter &w, const T &, const T &after) {
    write(w, after);
}

template <Record R> bool recordUnchanged(const R &before, const R &after) {
    const Fields<R> &fields = sortedFields<R>();
    return std::all_of(fields.cbegin(), fields.cend(),
                       [&](const Field<R> &field) { return field.same(before, after); });
}

template <Record R> void writeRecordChange(JsonWriter &w, const R &before, const R &after) {
    w.beginObject();
    for (const Field<R> &field : sortedFields<R>()) {
        if (field.same(before, after))
            continue;
        w.key(field.name);
        if (field.present(after))
            field.writeChange(before, after, w);
        else
            w.raw("null");
    }
    w.endObject();
}

// Whether element `i` of both lists certainly holds the same record; a list that shares its records tells at
// once where it does.
template <Record T> bool elementUnchanged(const QList<T> &before, const QList<T> &after, qsizetype i) {
    return recordUnchanged(before.at(i), after.at(i));
}

template <Record T>
bool elementUnchanged(const RecordList<T> &before, const RecordList<T> &after, qsizetype i) {
    return before.sameRecord(after, i) || recordUnchanged(before.at(i), after.at(i));
}

template <class L> void writeListChange(JsonWriter &w, const L &before, const L &after) {
    w.beginObject();
    w.key(QLatin1String("added"));
    w.beginArray();
    for (qsizetype i = before.size(); i < after.size(); ++i)
        write(w, after.at(i));
    w.endArray();
    w.key(QLatin1String("changed"));
    w.beginArray();
    const qsizetype kept = std::min(before.size(), after.size());
    for (qsizetype i = 0; i < kept; ++i) {
        if (elementUnchanged(before, after, i))
            continue;
        w.beginArray();
        w.integer(i);
        writeRecordChange(w, before.at(i), after.at(i));
        w.endArray();
    }
    w.endArray();
    w.key(QLatin1String("length"));
    w.integer(after.size());
    w.endObject();
}

template <Record T> void writeChange(JsonWriter &w, const QList<T> &before, const QList<T> &after) {
    writeListChange(w, before, after);
}

template <Record T> void writeChange(JsonWriter &w, const RecordList<T> &before, const RecordList<T> &after) {
    writeListChange(w, before, after);
}

template <class T> void readChange(const QJsonValue &v, T &out, QLatin1String name) {
    read(v, out, name);
}

template <Record R> void readRecordChange(const QJsonValue &v, R &out, QLatin1String name) {
    if (!v.isObject())
        fail(name, "an object");
    const QJsonObject object = v.toObject();
    for (const Field<R> &field : R::jsonFields()) {
        const auto found = object.constFind(field.name);
        if (found == object.constEnd())
            continue;
        if (found->isNull()) {
            if (!field.optional)
                throw JsonError(QStringLiteral("The required key \"%1\" is missing.").arg(field.name));
            field.readChange(out, QJsonValue(QJsonValue::Null), field.name);
            continue;
        }
        field.readChange(out, *found, field.name);
    }
}

template <class L> void readListChange(const QJsonValue &v, L &out, QLatin1String name) {
    using T = typename L::value_type;
    if (!v.isObject())
        fail(name, "a change of a list");
    const QJsonObject change = v.toObject();
    qsizetype length = 0;
    read(change.value(QLatin1String("length")), length, name);
    const QJsonValue added = change.value(QLatin1String("added"));
    const QJsonValue changed = change.value(QLatin1String("changed"));
    if (!added.isArray() || !changed.isArray())
        fail(name, "a change of a list");
    const QJsonArray addedElements = added.toArray();
    const qsizetype kept = length - addedElements.size();
    if (kept < 0 || (kept < out.size() && !addedElements.isEmpty()) || kept > out.size())
        fail(name, "a change of a list");
    out.resize(kept);
    for (const QJsonValue &element : changed.toArray()) {
        const QJsonArray pair = element.toArray();
        qsizetype index = -1;
        if (pair.size() != 2)
            fail(name, "a change of a list");
        read(pair.at(0), index, name);
        if (index < 0 || index >= kept)
            fail(name, "a change of a list");
        readRecordChange(pair.at(1), out[index], name);
    }
    for (const QJsonValue &element : addedElements) {
        T value{};
        read(element, value, name);
        out.append(std::move(value));
    }
}

template <Record T> void readChange(const QJsonValue &v, QList<T> &out, QLatin1String name) {
    readListChange(v, out, name);
}

template <Record T> void readChange(const QJsonValue &v, RecordList<T> &out, QLatin1String name) {
    readListChange(v, out, name);
}

template <class T> void readChange(const QJsonValue &v, std::optional<T> &out, QLatin1String name) {
    if (v.isNull() || v.isUndefined()) {
        out.reset();
        return;
    }
    read(v, out, name);
}

// --- field tables ---

template <auto Member, class R, class T> Field<R> makeField(const char *name, T R::*) {
    return Field<R>{
        QLatin1String(name),
        IsOptional<T>::value,
        [](const R &record) {
            if constexpr (IsOptional<T>::value)
                return (record.*Member).has_value();
            else
                return true;
        },
        [](const R &record, JsonWriter &w) { Json::write(w, record.*Member); },
        [](R &record, const QJsonValue &value, QLatin1String fieldName) {
            Json::read(value, record.*Member, fieldName);
        },
        [](R &record, JsonReader &reader) { Json::parse(reader, record.*Member); },
        [](const R &before, const R &after) { return Json::unchanged(before.*Member, after.*Member); },
        [](const R &before, const R &after, JsonWriter &w) {
            Json::writeChange(w, before.*Member, after.*Member);
        },
        [](R &record, const QJsonValue &value, QLatin1String fieldName) {
            Json::readChange(value, record.*Member, fieldName);
        },
    };
}

// One entry of a record's field table: `Json::field<&Person::id>("id")`.
template <auto Member> auto field(const char *name) {
    return makeField<Member>(name, Member);
}

// --- whole documents ---

template <Record R>
QByteArray encode(const R &record, qsizetype expectedSize = 4096,
                  JsonWriter::Slashes slashes = JsonWriter::Slashes::plain) {
    JsonWriter w(expectedSize, slashes);
    write(w, record);
    return w.take();
}

// Encodes into `buffer`, reusing its memory. A workspace with portraits runs to ~100 MB and is saved on every
// change: faulting in fresh pages for each save costs about as much as the encoding, so the vault keeps one
// buffer from save to save.
template <Record R>
void encodeInto(const R &record, QByteArray &buffer,
                JsonWriter::Slashes slashes = JsonWriter::Slashes::plain) {
    JsonWriter w(std::move(buffer), slashes);
    write(w, record);
    buffer = w.take();
}

// The same, taking the text of large lists unchanged since the last document from `cache`, and keeping the
// text of this one's there; the same bytes as without it. A cache serves one way with slashes only. Long
// lists are written on several threads unless `splitLists` is false. The text follows `leading` bytes of
// room (see JsonWriter).
template <Record R>
void encodeInto(const R &record, QByteArray &buffer, JsonWriter::Slashes slashes, JsonListCache &cache,
                bool splitLists = true, qsizetype leading = 0) {
    JsonWriter w(std::move(buffer), slashes, leading);
    w.setListCache(&cache);
    w.setSplitsLists(splitLists);
    cache.begin();
    write(w, record);
    cache.end();
    buffer = w.take();
}

// The record in `bytes` read straight from the text; nothing where the text is not in the form the reader
// takes or the record would not decode.
template <Record R> std::optional<R> decodeDirectly(QByteArrayView bytes) {
    try {
        JsonReader reader(bytes);
        R record{};
        parse(reader, record);
        reader.finish();
        return record;
    } catch (const JsonReader::Declined &) {
        return std::nullopt;
    }
}

// The record in `bytes` through a QJsonDocument, naming the fault when it does not decode.
template <Record R> R decodeThroughDocument(QByteArrayView bytes) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonError(QStringLiteral("The document is not valid JSON: %1.").arg(error.errorString()));
    if (!document.isObject())
        throw JsonError(QStringLiteral("The document is not a JSON object."));
    R record{};
    read(QJsonValue(document.object()), record, QLatin1String("document"));
    return record;
}

template <Record R> R decode(QByteArrayView bytes) {
    if (std::optional<R> record = decodeDirectly<R>(bytes))
        return std::move(*record);
    return decodeThroughDocument<R>(bytes);
}

} // namespace Json
