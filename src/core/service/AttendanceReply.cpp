/*
 * Reads the reply in up to two ways. The quick one walks the bytes and fills the rows directly;
 * when it declines, the body goes through a JSON document to the second overload, which decides
 * whether the reply is an error. Both ways must give the same rows, so a new field has to be added
 * to both.
 */
#include "AttendanceReply.h"

#include "DudidirAPI.h"
#include "DudidirError.h"
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

[[noreturn]] void unreadable() {
    throw DudidirError::invalid(QStringLiteral("The live attendance response could not be read."));
}

// The rows straight from the text; declines whatever Qt's parser might read otherwise (a key given twice, a
// value our reader does not take) and a reply of another shape, so that the caller reads it the long way.
QList<AttendanceRow> readText(const QByteArray &body) {
    JsonReader r(body);
    QList<AttendanceRow> rows;
    bool listed = false;
    QByteArrayView key;
    r.beginObject();
    while (r.nextKey(key)) {
        if (key != "auditions") {
            r.skip();
            continue;
        }
        if (listed)
            throw JsonReader::Declined{};
        listed = true;
        r.beginArray();
        while (r.nextElement()) {
            // The row is filled in place; the reference holds because the list does not grow again
            // before this element is done.
            AttendanceRow &row = rows.emplace_back();
            // One bit for each field already met in this row. After an id and a status it is 3, so
            // a second status (bit 2) is found and the text declined.
            unsigned read = 0;
            r.beginObject();
            while (r.nextKey(key)) {
                QString *field = nullptr;
                unsigned bit = 0;
                if (key == "id") {
                    field = &row.id;
                    bit = 1;
                } else if (key == "status") {
                    field = &row.status;
                    bit = 2;
                } else if (key == "checkinTime") {
                    field = &row.checkinTime;
                    bit = 4;
                } else if (key == "checkoutTime") {
                    field = &row.checkoutTime;
                    bit = 8;
                }
                if (!field) {
                    r.skip();
                    continue;
                }
                if (read & bit)
                    throw JsonReader::Declined{};
                read |= bit;
                // A value that is not text leaves the field empty, as DudidirAPI::text does on the
                // long way.
                if (r.stringNext())
                    *field = r.string();
                else
                    r.skip();
            }
        }
    }
    r.finish();
    // A missing list is no verdict yet: the long way finds the same gap and throws the user's
    // sentence.
    if (!listed)
        throw JsonReader::Declined{};
    return rows;
}

} // namespace

namespace AttendanceReply {

QList<AttendanceRow> rows(const QByteArray &body) {
    try {
        // Rows read before a decline are dropped with the local list, so the long way starts
        // afresh.
        return readText(body);
    } catch (const JsonReader::Declined &) {
        // Read the long way below, which settles what the text holds.
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        unreadable();
    return rows(QJsonValue(document.object()));
}

QList<AttendanceRow> rows(const QJsonValue &reply) {
    const QJsonValue auditions = DudidirAPI::object(reply).value(QLatin1String("auditions"));
    const QList<QJsonObject> entries = DudidirAPI::items(auditions);
    // DudidirAPI::items returns an empty list as soon as one element is not an object, and the
    // sizes reveal it: [{}, 5] gives 0 entries against 2 and is refused. An empty array gives 0
    // against 0 and passes as a day without rows.
    if (!auditions.isArray() || entries.size() != auditions.toArray().size())
        unreadable();
    QList<AttendanceRow> rows;
    rows.reserve(entries.size());
    for (const QJsonObject &entry : entries) {
        rows.append({DudidirAPI::text(entry.value(QLatin1String("id"))),
                     DudidirAPI::text(entry.value(QLatin1String("status"))),
                     DudidirAPI::text(entry.value(QLatin1String("checkinTime"))),
                     DudidirAPI::text(entry.value(QLatin1String("checkoutTime")))});
    }
    return rows;
}

} // namespace AttendanceReply
