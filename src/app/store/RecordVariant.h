#pragma once

#include "JsonRecord.h"

#include <QJsonDocument>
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

template <Json::Record R> QVariantList list(const QList<R> &records) {
    QVariantList out;
    out.reserve(records.size());
    for (const R &record : records)
        out.append(map(record));
    return out;
}

} // namespace RecordVariant
