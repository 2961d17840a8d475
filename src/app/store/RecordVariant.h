#pragma once

#include "JsonRecord.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Records as QML reads them: the map of a record's keyed JSON (the same keys and values the vault stores;
// bytes as Base64 text), lists of such maps, and null for an absent record.
namespace RecordVariant {

template <Json::Record R> QVariantMap map(const R &record) {
    return QJsonDocument::fromJson(Json::encode(record)).object().toVariantMap();
}

template <Json::Record R> QVariant optional(const std::optional<R> &record) {
    return record ? QVariant(map(*record)) : QVariant::fromValue(nullptr);
}

template <class L> QVariantList list(const L &records) {
    using R = typename L::value_type;
    QVariantList out;
    out.reserve(records.size());
    for (const R &record : records)
        out.append(map(record));
    return out;
}

// Records handed to QML as C++ holds them, for the views' logic functions that QML only passes them on to:
// QML does not read into them, and record() and records() give them back without converting anything.
template <class T> QVariant handle(const T &records) {
    return QVariant::fromValue(records);
}

// A record back from the map QML holds, or from its handle; none for anything that is not a complete record
// (null, undefined, a map with a required key missing or of the wrong type).
template <Json::Record R> std::optional<R> record(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<R>())
        return value.value<R>();
    const QVariant plain =
        value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    if (plain.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    try {
        R out{};
        Json::read(QJsonValue(QJsonObject::fromVariantMap(plain.toMap())), out, QLatin1String("record"));
        return out;
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// Every complete record of a list from QML, in order; entries that are not one are left out.
template <Json::Record R> Json::List<R> records(const QVariantList &values) {
    Json::List<R> out;
    out.reserve(values.size());
    for (const QVariant &value : values) {
        if (std::optional<R> one = record<R>(value))
            out.append(std::move(*one));
    }
    return out;
}

// The same for a list that QML may also hold as a handle.
template <Json::Record R> Json::List<R> records(const QVariant &value) {
    if (value.metaType() == QMetaType::fromType<Json::List<R>>())
        return value.value<Json::List<R>>();
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return records<R>(value.value<QJSValue>().toVariant().toList());
    return records<R>(value.toList());
}

} // namespace RecordVariant
